#pragma once

#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace hyt::test {

// A private Tiny Tiny RSS for tests: its own PostgreSQL cluster, a copy of the
// program served by PHP's own server, both on free loopback ports in a
// temporary folder, and a loopback proxy through which the server fetches
// feeds from made-up host names (http://feeds.test/a.xml is answered by
// feeds() for the path /a.xml).
//
// The constructor throws std::runtime_error saying what is missing or what
// failed; the destructor stops everything it started, and the processes end
// with this one if it dies.
//
// Accounts: kUser (its API on) and kNoApiUser (its API off), both with kPassword.
class TtRssServer {
public:
    static constexpr const char *kUser = "admin";
    static constexpr const char *kNoApiUser = "noapi";
    static constexpr const char *kPassword = "password";

    // `webWorkers` > 1: PHP's server answers that many requests at once, as
    // a tt-rss behind php-fpm does; its workers outlive a kill -9 of this
    // process, so only the benchmarks ask for them.
    explicit TtRssServer(int webWorkers = 1);
    ~TtRssServer();
    TtRssServer(const TtRssServer &) = delete;
    TtRssServer &operator=(const TtRssServer &) = delete;

    // The program's address, http://127.0.0.1:<port>/; its API is in api/.
    QString address() const;
    quint16 webPort() const { return m_webPort; }
    LoopbackHttpServer &feeds() { return *m_proxy; }

    // Runs SQL in the server's database through psql; `variables` are set as
    // psql variables (name=value), to be used quoted as :'name'. Gives the
    // rows, one a line, fields separated by '|'. Throws when psql fails.
    QString sql(const QString &statements, const QStringList &variables = {}) const;
    // One update of every feed due, as the server's own update job does it.
    void updateFeeds() const;
    // A feed of kUser's that the server never fetches, and entries in it
    // straight in the database: `titles` in order, dated one minute apart,
    // their label cache filled as after tt-rss showed them once (no labels).
    // Gives the feed's id.
    qint64 addQuietFeed(const QString &title);
    QList<qint64> insertEntries(qint64 feedId, const QStringList &titles);
    // `feeds` such feeds holding `entriesPerFeed` entries each, dealt out in
    // turn and dated one second apart, made by one statement however many.
    void seedQuietFeeds(int feeds, int entriesPerFeed);
    // The API requests PHP's server answered so far.
    int apiRequests() const;
    // Ends every session, as their expiry would.
    void endSessions() const;
    // Stops PHP and starts it again on the same port.
    void restartWeb();
    void stopWeb();

    // How long the constructor took.
    qint64 startMilliseconds() const { return m_startMs; }

private:
    void startDatabase();
    void startWeb();
    void writeConfig();
    QString run(const QString &program, const QStringList &arguments, const QString &asUser = {},
                const QByteArray &input = {}, int timeoutMs = 60000) const;
    std::unique_ptr<QProcess> startAs(const QString &program, const QStringList &arguments, const QString &asUser,
                                      const QString &logFile,
                                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                                      bool ownGroup = false) const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    quint16 m_dbPort = 0;
    quint16 m_webPort = 0;
    int m_webWorkers = 1;
    std::unique_ptr<LoopbackHttpServer> m_proxy;
    std::unique_ptr<QProcess> m_postgres;
    std::unique_ptr<QProcess> m_php;
    qint64 m_startMs = 0;
    int m_entries = 0;
};

} // namespace hyt::test
