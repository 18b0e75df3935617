/*
 * Brings up a private tt-rss on the loopback address: a PostgreSQL cluster in a temporary folder,
 * a copy of the program with its own config.php, and PHP's built-in server to run it. The order is
 * fixed, as config.php carries the ports of the database, the web server and the proxy, which must
 * all be known when it is written. Programs that end by themselves go through run(), the lasting
 * servers through startAs(), and SQL through sql(), which feeds it to psql. Failures are thrown as
 * std::runtime_error.
 */
#include "support/TtRssServer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace hyt::test {

namespace {

const QString kPostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");
const QString kProgram = QStringLiteral("/usr/share/tt-rss/www");
const QString kSchema = QStringLiteral("/usr/share/tt-rss/schema/ttrss_schema_pgsql.sql");
const QString kPhp = QStringLiteral("/usr/bin/php");
// PostgreSQL and tt-rss's update job refuse to run as root: as root they run as these.
const QString kDatabaseUser = QStringLiteral("postgres");
const QString kWebUser = QStringLiteral("www-data");
// An entry's label cache as tt-rss writes it the first time it shows the
// entry: left empty, the first walk of every headline pays an update apiece
// (three times a later walk's page), whoever walks first.
const QString kNoLabels = QStringLiteral(R"({"no-labels":1})");

[[noreturn]] void fail(const QString &why)
{
    // Thrown rather than returned, so that a failure deep in the start unwinds to the constructor,
    // which stops what is already running.
    throw std::runtime_error((QStringLiteral("TtRssServer: ") + why).toStdString());
}

quint16 freePort()
{
    // Port 0 lets the kernel choose a free port. The probe closes on return, which is what lets
    // the server bind the port afterwards.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("no free port: ") + probe.errorString());
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

void waitForPort(quint16 port, const QProcess &process, const QString &what, const QString &log)
{
    QDeadlineTimer deadline(30000);
    while (!answers(port)) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            QFile file(log);
            file.open(QIODevice::ReadOnly);
            // Only the log's last 2000 bytes go into the message, where the reason for a failed
            // start usually stands.
            fail(what + QStringLiteral(" did not start: ") + QString::fromUtf8(file.readAll().right(2000)));
        }
        QThread::msleep(20);
    }
}

// Numeric ids, looked up before the fork: the lookup by name may allocate, which the child must
// not do before its exec.
struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Whom a process started "as" a user runs as: that user when we are root, else ourselves.
std::optional<Identity> identityOf(const QString &user)
{
    if (user.isEmpty() || geteuid() != 0)
        return std::nullopt;
    const passwd *entry = getpwnam(user.toLocal8Bit().constData());
    if (!entry)
        fail(QStringLiteral("no user ") + user + QStringLiteral(" (scripts/deps.sh installs it)"));
    return Identity{entry->pw_uid, entry->pw_gid};
}

// Call this before start(), which is when the modifier is used. The lambda holds its own copies of
// the identity and the flag, so the caller's may be gone by then.
void prepare(QProcess &process, const std::optional<Identity> &identity, bool ownGroup = false)
{
    // Between fork and exec: nothing here may allocate.
    process.setChildProcessModifier([identity, ownGroup] {
        // A group of its own, for a server whose workers are stopped with it.
        if (ownGroup)
            setpgid(0, 0);
        if (identity) {
            // The uid goes last, since the other two calls need the root rights it gives up. When
            // one fails the child exits with 126 instead of running the program as root.
            if (setgroups(0, nullptr) != 0 || setgid(identity->gid) != 0 || setuid(identity->uid) != 0)
                _exit(126);
        }
        // Set after the change of user, which would clear it: the process ends with the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// Does nothing when this process is not root: the servers then run as its own user, who already
// owns the files.
void giveTo(const QString &user, const QStringList &paths)
{
    const std::optional<Identity> identity = identityOf(user);
    if (!identity)
        return;
    for (const QString &path : paths) {
        QProcess chown;
        chown.start(QStringLiteral("chown"), QStringList{QStringLiteral("-R"), QStringLiteral("%1:%2").arg(identity->uid).arg(identity->gid), path});
        if (!chown.waitForFinished(30000) || chown.exitCode() != 0)
            fail(QStringLiteral("cannot give ") + path + QStringLiteral(" to ") + user);
    }
}

// Accepts a null pointer and leaves one behind, so it can be called again or for a server that
// never started. SIGTERM has ten seconds to work before SIGKILL.
void stop(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

// A process started in a group of its own, and the workers it forked, which
// outlive it otherwise.
void stopGroup(std::unique_ptr<QProcess> &process)
{
    // A negative pid addresses a whole process group. This works only for a process that prepare()
    // gave its own group, whose id is then the process's pid; the leader is reaped in stop().
    if (process && process->state() != QProcess::NotRunning && process->processId() > 0)
        ::kill(-pid_t(process->processId()), SIGTERM);
    stop(process);
}

} // namespace

// At least one worker: 0 or a negative number becomes 1.
TtRssServer::TtRssServer(int webWorkers) : m_webWorkers(std::max(1, webWorkers))
{
    QElapsedTimer clock;
    clock.start();
    // Checked before anything starts, so that a machine without the packages gets a message naming
    // the missing file.
    for (const QString &needed : {kPostgresBin + QStringLiteral("/initdb"), kProgram + QStringLiteral("/api/index.php"), kSchema, kPhp}) {
        if (!QFileInfo::exists(needed))
            fail(needed + QStringLiteral(" is missing: run scripts/deps.sh (postgresql, tt-rss, php-cli, php-pgsql)"));
    }
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    // The servers' users must reach their folders inside it.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
    // Made before startWeb(), because writeConfig() puts its port into config.php.
    m_proxy = std::make_unique<LoopbackHttpServer>();
    // A constructor that throws gets no destructor call, so the servers are stopped here, in the
    // destructor's order, and the exception goes on to the caller.
    try {
        startDatabase();
        startWeb();
    } catch (...) {
        stopWeb();
        stop(m_postgres);
        throw;
    }
    m_startMs = clock.elapsed();
}

TtRssServer::~TtRssServer()
{
    // The web server goes first. PostgreSQL takes SIGTERM as a request to wait until its clients
    // have left, so a connection still held by PHP would delay its end.
    stopWeb();
    stop(m_postgres);
}

QString TtRssServer::address() const
{
    // Also written to config.php as SELF_URL_PATH, so m_webPort must be set before writeConfig()
    // and stay the same after it.
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_webPort);
}

void TtRssServer::startDatabase()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("pg"));
    // initdb runs as the database's user and has to write here, so the folder changes hands first.
    giveTo(kDatabaseUser, {path(QStringLiteral("pg"))});
    // With "trust" the server asks local clients for no password, so psql and createdb run without
    // a prompt that nobody would answer.
    run(kPostgresBin + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), path(QStringLiteral("pg")), QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
         QStringLiteral("postgres"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
        kDatabaseUser);
    m_dbPort = freePort();
    // No socket file, no flushes: a test's database needs neither.
    m_postgres = startAs(kPostgresBin + QStringLiteral("/postgres"),
                         {QStringLiteral("-D"), path(QStringLiteral("pg")), QStringLiteral("-p"), QString::number(m_dbPort),
                          QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                          QStringLiteral("unix_socket_directories="), QStringLiteral("-c"), QStringLiteral("fsync=off"),
                          QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"), QStringLiteral("full_page_writes=off")},
                         kDatabaseUser, path(QStringLiteral("pg.log")));
    waitForPort(m_dbPort, *m_postgres, QStringLiteral("PostgreSQL"), path(QStringLiteral("pg.log")));
    // Accepting connections comes a moment before accepting logins.
    QDeadlineTimer deadline(30000);
    // pg_isready exits with 0 only once the server accepts connections, and with another code
    // while it is still starting up. Without this wait createdb could be refused.
    for (;;) {
        QProcess ready;
        ready.start(kPostgresBin + QStringLiteral("/pg_isready"),
                    {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_dbPort)});
        if (ready.waitForFinished(5000) && ready.exitCode() == 0)
            break;
        if (deadline.hasExpired())
            fail(QStringLiteral("PostgreSQL accepts no connections"));
        QThread::msleep(20);
    }
    run(QStringLiteral("createdb"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_dbPort),
                                     QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("ttrss")});
    QFile schema(kSchema);
    if (!schema.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + kSchema);
    // The whole schema goes to psql as its input; the first statement that fails ends it and
    // throws.
    sql(QString::fromUtf8(schema.readAll()));
    const QString noApiHash = QStringLiteral("SHA1:") + QString::fromLatin1(QCryptographicHash::hash(kPassword, QCryptographicHash::Sha1).toHex());
    // Adds a user with the password kPassword, stored as a SHA-1 hash behind its scheme's prefix.
    // The second statement turns the API on for user 1 alone, so the user added here has no such
    // preference row.
    sql(QStringLiteral("INSERT INTO ttrss_users (login, pwd_hash, access_level) VALUES (:'user', :'hash', 0);"
                       "INSERT INTO ttrss_user_prefs (owner_uid, pref_name, value) VALUES (1, 'ENABLE_API_ACCESS', 'true');"),
        {QStringLiteral("user=") + QString::fromLatin1(kNoApiUser), QStringLiteral("hash=") + noApiHash});
}

void TtRssServer::writeConfig()
{
    // Each arg() call fills the lowest markers still left: the database port takes %1, the three
    // strings take %2 to %4 and the proxy's port takes %5. A new marker has to keep to that order.
    // The last define names the loopback server as tt-rss's HTTP proxy, so that feeds at made-up
    // host names can be served from the test.
    const QString text = QStringLiteral(R"(<?php
define('DB_TYPE', 'pgsql');
define('DB_HOST', '127.0.0.1');
define('DB_PORT', '%1');
define('DB_USER', 'postgres');
define('DB_NAME', 'ttrss');
define('DB_PASS', '');
define('MYSQL_CHARSET', 'UTF8');
define('SELF_URL_PATH', '%2');
define('SINGLE_USER_MODE', false);
define('SIMPLE_UPDATE_MODE', false);
define('PHP_EXECUTABLE', '/usr/bin/php');
define('LOCK_DIRECTORY', '%3');
define('CACHE_DIR', '%4');
define('ICONS_DIR', 'feed-icons');
define('ICONS_URL', 'feed-icons');
define('AUTH_AUTO_CREATE', true);
define('AUTH_AUTO_LOGIN', true);
define('FORCE_ARTICLE_PURGE', 0);
define('ENABLE_REGISTRATION', false);
define('REG_NOTIFY_ADDRESS', 'nobody@feeds.test');
define('REG_MAX_USERS', 10);
define('SESSION_COOKIE_LIFETIME', 86400);
define('SMTP_FROM_NAME', 'tests');
define('SMTP_FROM_ADDRESS', 'nobody@feeds.test');
define('DIGEST_SUBJECT', 'digest');
define('CHECK_FOR_UPDATES', false);
define('ENABLE_GZIP_OUTPUT', false);
define('PLUGINS', 'auth_internal, note');
define('LOG_DESTINATION', '');
define('CONFIG_VERSION', 26);
define('_HTTP_PROXY', '127.0.0.1:%5');
)")
                             .arg(m_dbPort)
                             .arg(address(), path(QStringLiteral("lock")), path(QStringLiteral("cache")))
                             .arg(m_proxy->port());
    QFile config(path(QStringLiteral("www/config.php")));
    // The copied program may bring a config.php along. Removing it makes the new file a fresh one,
    // without the old one's permissions.
    config.remove();
    if (!config.open(QIODevice::WriteOnly) || config.write(text.toUtf8()) < 0)
        fail(QStringLiteral("cannot write config.php"));
}

void TtRssServer::startWeb()
{
    // A copy, not links: the program finds its config.php beside its own files.
    run(QStringLiteral("cp"), {QStringLiteral("-rL"), kProgram, path(QStringLiteral("www"))});
    QDir dir(m_dir.path());
    // mkpath makes missing parents too, so "cache" comes with "cache/images". The lock and cache
    // folders are the ones config.php names; the log folder takes PHP's error log.
    for (const char *folder : {"lock", "log", "cache/images", "cache/upload", "cache/export"})
        dir.mkpath(QString::fromLatin1(folder));
    // Chosen here and not in restartWeb(), because config.php holds the address: a restart must
    // come back on the same port.
    m_webPort = freePort();
    writeConfig();
    // Comes after writeConfig(), so that config.php changes hands with the rest, and before the
    // server starts, which must be able to write its lock, log and cache files.
    giveTo(kWebUser, {path(QStringLiteral("www")), path(QStringLiteral("lock")), path(QStringLiteral("log")), path(QStringLiteral("cache"))});
    restartWeb();
}

void TtRssServer::stopWeb()
{
    // Only a server with several workers was started in a group of its own; with one worker there
    // is no such group to signal.
    if (m_webWorkers > 1)
        stopGroup(m_php);
    else
        stop(m_php);
}

// Serves as the first start as well, when there is nothing to stop. Port, config.php and database
// stay as they are, so address() holds across a restart, and php.log is appended to, so
// apiRequests() goes on counting.
void TtRssServer::restartWeb()
{
    stopWeb();
    // tt-rss's warnings (hundreds a page of headlines under PHP 8) go to PHP's
    // own error log, a file of their own, as a web server's error log takes
    // them: logged into its database they cost every page an insert apiece.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PHP's built-in server forks this many workers when the variable is set; without it, it
    // handles one request at a time.
    if (m_webWorkers > 1)
        environment.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"), QString::number(m_webWorkers));
    m_php = startAs(kPhp, {QStringLiteral("-d"), QStringLiteral("error_log=") + path(QStringLiteral("log/php-errors.log")),
                           QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(m_webPort), QStringLiteral("-t"), path(QStringLiteral("www"))},
                    kWebUser, path(QStringLiteral("php.log")), environment, m_webWorkers > 1);
    // Returns only once the port accepts connections, so a caller can send its first request right
    // away.
    waitForPort(m_webPort, *m_php, QStringLiteral("PHP's server"), path(QStringLiteral("php.log")));
}

QString TtRssServer::sql(const QString &statements, const QStringList &variables) const
{
    // The switches leave bare rows in the output: -A and -t drop alignment and headings, -q drops
    // status lines such as "INSERT 0 1", and -X ignores a user's psqlrc. A RETURNING id thus comes
    // back as "7" alone. ON_ERROR_STOP gives a failed statement a nonzero exit code, which run()
    // turns into an exception.
    QStringList arguments{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_dbPort),
                          QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("ttrss"),
                          QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                          QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    // Each variable is "name=value". Written as :'name' in a statement, psql puts it in as a
    // quoted literal, so a title with an apostrophe needs no escaping by the caller.
    for (const QString &variable : variables)
        arguments << QStringLiteral("-v") << variable;
    // The statements go in as input rather than with -c, since psql does not fill in its variables
    // in a -c string.
    return run(QStringLiteral("psql"), arguments, {}, statements.toUtf8()).trimmed();
}

void TtRssServer::updateFeeds() const
{
    // Every feed is due, whenever it was last fetched.
    sql(QStringLiteral("UPDATE ttrss_feeds SET last_updated = NULL, last_update_started = NULL"));
    QProcess update;
    update.setWorkingDirectory(path(QStringLiteral("www")));
    // Runs as the web server's user, so that lock and cache files the job makes stay writable for
    // the server.
    prepare(update, identityOf(kWebUser));
    update.start(kPhp, {path(QStringLiteral("www/update.php")), QStringLiteral("--feeds"), QStringLiteral("--quiet")});
    // Two minutes for all feeds together; a longer run or a nonzero exit code throws, with the
    // job's output in the message.
    if (!update.waitForFinished(120000) || update.exitCode() != 0)
        fail(QStringLiteral("update.php failed: ") + QString::fromUtf8(update.readAllStandardOutput() + update.readAllStandardError()));
}

qint64 TtRssServer::addQuietFeed(const QString &title)
{
    // Fetched a moment ago and every day at most: the update job leaves it alone.
    return sql(QStringLiteral("INSERT INTO ttrss_feeds (owner_uid, title, feed_url, update_interval, last_updated)"
                              " VALUES (1, :'title', :'url', 1440, NOW()) RETURNING id"),
               {QStringLiteral("title=") + title, QStringLiteral("url=http://quiet.test/") + title})
        .toLongLong();
}

QList<qint64> TtRssServer::insertEntries(qint64 feedId, const QStringList &titles)
{
    // All titles travel as one JSON array in one variable, so quotes and line breaks inside a
    // title survive.
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(titles)).toJson(QJsonDocument::Compact);
    // WITH ORDINALITY numbers the titles from 1, and the base of entries already made is added.
    // With five entries in place, two titles become test-6 and test-7, six and seven minutes after
    // the base time, so a later title is also a newer entry. One statement writes the entries and
    // their rows for user 1, so neither is left without the other.
    const QString rows = sql(QStringLiteral(
        "WITH titles AS (SELECT title, n + CAST(:'base' AS integer) AS n"
        "   FROM json_array_elements_text(CAST(:'titles' AS json)) WITH ORDINALITY AS t(title, n)),"
        " entries AS (INSERT INTO ttrss_entries (title, guid, link, updated, content, content_hash, date_entered, date_updated)"
        "   SELECT title, 'test-' || n, 'http://feeds.test/item/' || n, TIMESTAMP '2026-01-01' + n * INTERVAL '1 minute', '', '',"
        "     TIMESTAMP '2026-01-01' + n * INTERVAL '1 minute', NOW() FROM titles ORDER BY n RETURNING id)"
        " INSERT INTO ttrss_user_entries (ref_id, uuid, feed_id, owner_uid, tag_cache, label_cache)"
        " SELECT id, '', CAST(:'feed' AS integer), 1, '', :'labels' FROM entries ORDER BY id RETURNING ref_id"),
        {QStringLiteral("base=%1").arg(m_entries), QStringLiteral("titles=") + QString::fromUtf8(list),
         QStringLiteral("feed=%1").arg(feedId), QStringLiteral("labels=") + kNoLabels});
    // Moved on only after the statement succeeded, since a failure throws. seedQuietFeeds() counts
    // on from the same number, which keeps the guids of both distinct.
    m_entries += int(titles.size());
    QList<qint64> ids;
    // One id a line; an empty list of titles gives no rows and so an empty result.
    for (const QString &row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ids.append(row.toLongLong());
    // RETURNING promises no order. The ids were handed out in the order of the titles, so once
    // sorted the first id belongs to the first title, and so on.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void TtRssServer::seedQuietFeeds(int feeds, int entriesPerFeed)
{
    // Deals the entries out to the feeds in turn, in one statement. With 3 feeds of 2 entries, n
    // runs from 1 to 6 and (n - 1) % 3 gives the turns 0, 1, 2, 0, 1, 2, so the first feed gets
    // entries 1 and 4. The turn is taken before the base is added, so earlier entries do not shift
    // it. RETURNING can give back only the new table's columns, so the guid leads each entry back
    // to its number, and from there to its feed.
    sql(QStringLiteral(
        "WITH feeds AS (INSERT INTO ttrss_feeds (owner_uid, title, feed_url, update_interval, last_updated)"
        "   SELECT 1, '订阅源 ' || f, 'http://quiet.test/seed/' || f || '-' || CAST(:'base' AS integer), 1440, NOW()"
        "   FROM generate_series(1, CAST(:'feeds' AS integer)) AS f ORDER BY f RETURNING id),"
        " turns AS (SELECT id, row_number() OVER (ORDER BY id) - 1 AS turn FROM feeds),"
        " numbers AS (SELECT n + CAST(:'base' AS integer) AS n, (n - 1) % CAST(:'feeds' AS integer) AS turn"
        "   FROM generate_series(1, CAST(:'feeds' AS integer) * CAST(:'per' AS integer)) AS n),"
        " entries AS (INSERT INTO ttrss_entries (title, guid, link, updated, content, content_hash, date_entered, date_updated)"
        "   SELECT '第' || n || '条：国务院常务会议部署推进经济稳定增长的若干措施', 'test-' || n, 'http://feeds.test/item/' || n,"
        "     TIMESTAMP '2026-01-01' + n * INTERVAL '1 second', '', '', TIMESTAMP '2026-01-01' + n * INTERVAL '1 second', NOW()"
        "   FROM numbers ORDER BY n RETURNING id, guid)"
        " INSERT INTO ttrss_user_entries (ref_id, uuid, feed_id, owner_uid, tag_cache, label_cache)"
        " SELECT entries.id, '', turns.id, 1, '', :'labels' FROM entries"
        "   JOIN numbers ON entries.guid = 'test-' || numbers.n JOIN turns ON turns.turn = numbers.turn"),
        {QStringLiteral("base=%1").arg(m_entries), QStringLiteral("feeds=%1").arg(feeds),
         QStringLiteral("per=%1").arg(entriesPerFeed), QStringLiteral("labels=") + kNoLabels});
    // Vacuumed and analysed, as a server that grew to this size is: the first
    // reads of rows fresh from one statement would otherwise pay for writing
    // their visibility, and the planner would plan for empty tables.
    sql(QStringLiteral("VACUUM ANALYZE ttrss_feeds; VACUUM ANALYZE ttrss_entries; VACUUM ANALYZE ttrss_user_entries"));
    // As many numbers as the statement used: 3 feeds of 2 entries move the base on by 6.
    m_entries += feeds * entriesPerFeed;
}

// Counts the request lines PHP's server writes to php.log. The count runs from the log's
// beginning, so the cost of one action is the difference between two calls; a log that cannot be
// opened counts as zero.
int TtRssServer::apiRequests() const
{
    QFile log(path(QStringLiteral("php.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count("]: POST /api/"));
}

void TtRssServer::endSessions() const
{
    // The server stays up, but session ids handed out earlier no longer have a row, so a client
    // has to log in again.
    sql(QStringLiteral("DELETE FROM ttrss_sessions"));
}

QString TtRssServer::run(const QString &program, const QStringList &arguments, const QString &asUser, const QByteArray &input,
                         int timeoutMs) const
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    // An empty user name gives no identity, so the program then runs as this process's own user.
    prepare(process, identityOf(asUser));
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        fail(program + QStringLiteral(" does not start: ") + process.errorString());
    process.write(input);
    // Ends the program's input: psql, which reads its statements there, would otherwise wait for
    // more.
    process.closeWriteChannel();
    // A timeout, a crash and a nonzero exit code are treated alike: what still runs is killed, and
    // the end of its standard error goes into the exception. Standard output is returned only
    // after success.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        fail(program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError().right(2000)));
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::unique_ptr<QProcess> TtRssServer::startAs(const QString &program, const QStringList &arguments, const QString &asUser,
                                               const QString &logFile, const QProcessEnvironment &environment,
                                               bool ownGroup) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_dir.path());
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The output goes straight to a file because nobody reads it here: a pipe left unread would
    // fill up and block the server. Both channels share the file, which waitForPort() quotes when
    // a start fails and apiRequests() reads for its count.
    process->setStandardOutputFile(logFile, QIODevice::Append);
    prepare(*process, identityOf(asUser), ownGroup);
    process->start(program, arguments);
    // Tells only that the program was launched. Whether it serves is for waitForPort() to find
    // out, so callers go on to that.
    if (!process->waitForStarted(10000))
        fail(program + QStringLiteral(" does not start: ") + process->errorString());
    return process;
}

} // namespace hyt::test
