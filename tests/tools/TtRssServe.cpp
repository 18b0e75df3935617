// Runs a private Tiny Tiny RSS (support/TtRssServer) for checks that are not
// C++ tests, such as the Windows reader's under Wine. Seeds the feeds given,
// gives the account a password of its own, prints one JSON line
//   {"address": ..., "user": ..., "password": ..., "feeds": [{"title": ..., "id": ..., "entries": [...]}]}
// and stops the server when its standard input ends or on SIGTERM, SIGINT or SIGHUP.
//   hyt_ttrss_server [--feed TITLE [ENTRY_TITLE...]]...
#include "support/TtRssServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int stopPipe[2] = {-1, -1};

void askToStop(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(stopPipe[1], &byte, 1);
}

struct Feed {
    QString title;
    QStringList entries;
};

QList<Feed> feedsOf(const QStringList &arguments)
{
    QList<Feed> feeds;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--feed") && i + 1 < arguments.size())
            feeds.append({arguments[++i], {}});
        else if (!feeds.isEmpty())
            feeds.last().entries.append(arguments[i]);
    }
    return feeds;
}

// A password unlike any text a file holds by chance, Chinese too, so a
// search for its bytes finds only a copy of it.
QString setOwnPassword(const hyt::test::TtRssServer &server)
{
    const QString password = QStringLiteral("密码-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    server.sql(QStringLiteral("UPDATE ttrss_users SET salt = 'hyt',"
                              " pwd_hash = 'MODE2:' || encode(sha256(convert_to('hyt' || :'password', 'UTF8')), 'hex')"
                              " WHERE login = :'user'"),
               {QStringLiteral("password=") + password, QStringLiteral("user=") + QLatin1String(hyt::test::TtRssServer::kUser)});
    return password;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (::pipe(stopPipe) != 0)
        return 1;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, askToStop);

    QJsonObject printed;
    std::unique_ptr<hyt::test::TtRssServer> server;
    try {
        server = std::make_unique<hyt::test::TtRssServer>();
        QJsonArray feeds;
        for (const Feed &feed : feedsOf(app.arguments())) {
            const qint64 id = server->addQuietFeed(feed.title);
            QJsonArray entries;
            for (qint64 entry : server->insertEntries(id, feed.entries))
                entries.append(entry);
            feeds.append(QJsonObject{{QStringLiteral("title"), feed.title}, {QStringLiteral("id"), id}, {QStringLiteral("entries"), entries}});
        }
        printed = {{QStringLiteral("address"), server->address()}, {QStringLiteral("user"), QLatin1String(hyt::test::TtRssServer::kUser)},
                   {QStringLiteral("password"), setOwnPassword(*server)}, {QStringLiteral("feeds"), feeds}};
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the sync server cannot start: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", QJsonDocument(printed).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
