/*
 * Starts and seeds one test server for the whole process and offers queries on it, plus the event
 * loop wait that blocking callers use. get() does the work on its first call; a failure is kept in
 * error and not retried.
 */
#include "SeededTtRss.h"

#include "BenchSize.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace hyt::bench {

namespace {
constexpr int kWebWorkers = 4;
}

SeededTtRss &SeededTtRss::get()
{
    static SeededTtRss one = [] {
        SeededTtRss made;
        try {
            // Several requests answered at once, as a tt-rss behind php-fpm does.
            made.server = std::make_unique<test::TtRssServer>(kWebWorkers);
            QElapsedTimer clock;
            clock.start();
            made.server->seedQuietFeeds(sized(1000, 20), sized(100, 50));
            made.headlines = made.countHeadlines();
            std::fprintf(stderr, "Tiny Tiny RSS started in %lld ms, seeded with %d headlines in %lld ms\n",
                         qint64(made.server->startMilliseconds()), made.headlines, qint64(clock.elapsed()));
        } catch (const std::exception &e) {
            made.error = QString::fromUtf8(e.what());
        }
        // Runs as the application object is destroyed, long after the static is initialised, so
        // calling get() inside it is sound.
        qAddPostRoutine([] { SeededTtRss::get().server.reset(); });
        return made;
    }();
    return one;
}

// Dereferences server, so callers check it for null first.
SyncAccount SeededTtRss::account() const
{
    return {server->address(), QString::fromLatin1(test::TtRssServer::kUser)};
}

QString SeededTtRss::password()
{
    return QString::fromLatin1(test::TtRssServer::kPassword);
}

int SeededTtRss::countHeadlines() const
{
    return server->sql(QStringLiteral("SELECT count(*) FROM ttrss_user_entries WHERE owner_uid = 1")).toInt();
}

qint64 SeededTtRss::highestHeadlineId() const
{
    // The coalesce gives 0 for an account without headlines, where max alone would be NULL.
    return server->sql(QStringLiteral("SELECT coalesce(max(ref_id), 0) FROM ttrss_user_entries WHERE owner_uid = 1")).toLongLong();
}

bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer limit;
    limit.start();
    // Wakes the wait now and then to look at the clock.
    QTimer wake;
    // Without this timer, processEvents could block with no event coming and the limit would go
    // unnoticed.
    wake.start(100);
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked once more, so a condition met as the limit passes still counts.
    return done();
}

} // namespace hyt::bench
