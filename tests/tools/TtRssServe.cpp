// Runs a private Tiny Tiny RSS (support/TtRssServer) for checks that are not
// C++ tests, such as the Windows reader's under Wine. Seeds the feeds given,
// gives the account a password of its own, prints one JSON line
//   {"address": ..., "user": ..., "password": ..., "feeds": [{"title": ..., "id": ..., "entries": [...]}]}
// then seeds one more feed for each line read, a JSON array [TITLE, ENTRY_TITLE...],
// printing its {"title", "id", "entries"} line; it stops the server when its
// standard input ends or on SIGTERM, SIGINT or SIGHUP.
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

QJsonObject seed(hyt::test::TtRssServer &server, const Feed &feed)
{
    const qint64 id = server.addQuietFeed(feed.title);
    QJsonArray entries;
    for (qint64 entry : server.insertEntries(id, feed.entries))
        entries.append(entry);
    return {{QStringLiteral("title"), feed.title}, {QStringLiteral("id"), id}, {QStringLiteral("entries"), entries}};
}

void print(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// One line of the standard input: the feed it asks for, seeded.
QJsonObject seedLine(hyt::test::TtRssServer &server, const QByteArray &line)
{
    const QJsonArray asked = QJsonDocument::fromJson(line).array();
    if (asked.isEmpty() || !asked.first().isString())
        return {{QStringLiteral("error"), QStringLiteral("not [TITLE, ENTRY_TITLE...]")}};
    Feed feed{asked.first().toString(), {}};
    for (qsizetype i = 1; i < asked.size(); ++i)
        feed.entries.append(asked[i].toString());
    try {
        return seed(server, feed);
    } catch (const std::exception &e) {
        return {{QStringLiteral("error"), QString::fromLocal8Bit(e.what())}};
    }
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
        for (const Feed &feed : feedsOf(app.arguments()))
            feeds.append(seed(*server, feed));
        printed = {{QStringLiteral("address"), server->address()}, {QStringLiteral("user"), QLatin1String(hyt::test::TtRssServer::kUser)},
                   {QStringLiteral("password"), setOwnPassword(*server)}, {QStringLiteral("feeds"), feeds}};
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the sync server cannot start: %s\n", e.what());
        return 1;
    }
    print(printed);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const auto got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            print(seedLine(*server, pending.left(end)));
    });
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
