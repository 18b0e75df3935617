#include "ProgramDatabase.h"
#include "platform/KeychainCredentialStore.h"
#include "store/SyncAccountFile.h"
#include "support/CredentialCalls.h"
#include "support/PrivateDesktop.h"
#include "support/PrivateSecretService.h"
#include "support/TtRssServer.h"
#include "support/Wait.h"
#include "sync/SyncState.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// How many items the program's database holds under a title pattern.
int storedLike(const QString &database, const QString &pattern)
{
    const QStringList count = readColumn(database, QStringLiteral("SELECT COUNT(*) FROM newrss WHERE bt LIKE ?"), {pattern});
    bool ok = false;
    const int n = count.value(0).toInt(&ok);
    return ok ? n : -1;
}

// The real program on a private desktop, its password in a private Secret
// Service, its account in the file beside its database, killed and started
// again: the read mark queued when it died goes to the server, and the
// server's headlines come into its database.
TEST(SyncEndToEndTest, AKilledReadersQueuedMarkIsSentAtItsNextStartAndTheServersHeadlinesComeIn)
{
    PrivateSecretService &secrets = PrivateSecretService::instance();
    ASSERT_TRUE(secrets.startKeyring()) << secrets.error().toStdString();
    std::unique_ptr<TtRssServer> server;
    try {
        server = std::make_unique<TtRssServer>();
    } catch (const std::exception &e) {
        GTEST_FAIL() << "the sync server cannot start: " << e.what();
    }
    const qint64 feed = server->addQuietFeed(QStringLiteral("远端"));
    QStringList titles;
    for (int i = 1; i <= 250; ++i)
        titles << QStringLiteral("远端新闻第%1条").arg(i);
    const QList<qint64> ids = server->insertEntries(feed, titles);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
    const QString executable = folder + QStringLiteral("/hongyuetai");
    const QString database = folder + QStringLiteral("/rss.mdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_EXECUTABLE), executable));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_DELIVERED_DB), database));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sync-e2e-setup"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        // The delivered sources are on the internet: none of them may be read here.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DELETE FROM rssid")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sync-e2e-setup"));
    const SyncAccount account{server->address(), QString::fromLatin1(TtRssServer::kUser)};
    ASSERT_TRUE(SyncAccountFile(database).save({account.serverAddress, account.userName}));
    KeychainCredentialStore keychain{QStringLiteral("hongyuetai")};
    ASSERT_EQ(CredentialCalls(keychain).write(SyncAccountFile::passwordKey(), QString::fromLatin1(TtRssServer::kPassword)).failure,
              CredentialResult::Failure::None);

    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = dir.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("HYT_FIRST_PASS_DELAY_MS"), QStringLiteral("500"));
    const auto start = [&](QProcess &program) {
        // The desktop leaves out every session bus; the program's is the one with the keyring.
        QProcessEnvironment programs = desktop.environment(env);
        programs.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        program.setProcessEnvironment(programs);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        program.start(executable, {});
        ASSERT_TRUE(program.waitForStarted(10000));
    };
    const QString statePath = SyncState::pathBeside(database);
    const auto queued = [&] {
        SyncState state(statePath);
        return state.open() ? state.queuedReadMarks() : QList<qint64>{-1};
    };

    // The first run syncs, and is killed with a mark of an opened item queued.
    {
        QProcess first;
        ASSERT_NO_FATAL_FAILURE(start(first));
        EXPECT_TRUE(waitUntil([&] { return storedLike(database, QStringLiteral("远端新闻%")) == 250; }, 60s))
            << QString::fromLocal8Bit(first.readAll()).toStdString();
        // The rows are in before the walk is marked done: a kill between the
        // two leaves a walk to resume, which this case is not about.
        EXPECT_TRUE(waitUntil([&] {
            SyncState done(statePath);
            return done.open() && !done.walk() && done.lastHeadlineId() == ids.last();
        }, 20s));
        SyncState state(statePath);
        ASSERT_TRUE(state.open());
        ASSERT_TRUE(state.queueReadMark(ids[0]));
        ::kill(pid_t(first.processId()), SIGKILL);
        ASSERT_TRUE(first.waitForFinished(10000));
    }
    EXPECT_EQ(queued(), QList<qint64>{ids[0]});

    // Started again, its first pass sends the mark and brings what came meanwhile.
    server->insertEntries(feed, {QStringLiteral("远端新闻：重启之后")});
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(start(second));
    EXPECT_TRUE(waitUntil([&] { return storedLike(database, QStringLiteral("远端新闻：重启之后")) == 1; }, 60s))
        << QString::fromLocal8Bit(second.readAll()).toStdString();
    EXPECT_TRUE(waitUntil([&] { return queued().isEmpty(); }, 20s));
    EXPECT_EQ(server->sql(QStringLiteral("SELECT unread FROM ttrss_user_entries WHERE ref_id = %1").arg(ids[0])).trimmed(),
              QStringLiteral("f"));
    EXPECT_EQ(storedLike(database, QStringLiteral("远端新闻%")), 251);
    second.terminate();
    EXPECT_TRUE(second.waitForFinished(10000));
    secrets.stopKeyring();
}

} // namespace
} // namespace hyt::test
