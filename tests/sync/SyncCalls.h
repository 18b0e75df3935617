/*
 * Turns the callback calls of a sync service into plain calls that return their result, for tests
 * to use in sequence. Each helper starts the call, waits up to 60 seconds for the callback to fill
 * an optional, and returns what came, or a TimedOut failure if nothing did. The printers make a
 * failed comparison show a failure by name and detail.
 */
#pragma once

#include "support/Wait.h"
#include "sync/SyncService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>

namespace hyt {

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to stay in the
// namespace of SyncFailure.
inline void PrintTo(SyncFailure::Kind kind, std::ostream *os)
{
    // Indexed by the enum's number: the names must stand in the order of the Kind enumerators,
    // with one for each.
    static const char *const names[] = {"None", "Unreachable", "TimedOut", "NotThisServer", "WrongLogin",
                                        "ApiDisabled", "UntrustedCertificate", "Malformed", "Refused"};
    *os << names[int(kind)];
}

inline void PrintTo(const SyncFailure &failure, std::ostream *os)
{
    PrintTo(failure.kind, os);
    *os << " (" << failure.detail.toStdString() << ')';
}

} // namespace hyt

namespace hyt::test {

// The service's calls, each waited for: what its callback brought.
struct Page {
    // What a single headlines call brought; the list and the flag mean something once failure is
    // known not to have failed.
    QList<Headline> headlines;
    bool more = false;
    SyncFailure failure;
};

inline SyncFailure logIn(SyncService &service, const SyncAccount &account, const QString &password)
{
    // An optional keeps "no answer yet" apart from an answer of Kind::None, which is a success and
    // must also end the wait.
    std::optional<SyncFailure> got;
    service.logIn(account, password, [&](const SyncFailure &why) { got = why; });
    // EXPECT rather than ASSERT, because the fatal macros return without a value and so cannot
    // stand in a function that returns one. The test is marked failed and goes on to the fallback
    // below.
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(60)));
    return got.value_or(SyncFailure{SyncFailure::Kind::TimedOut, QStringLiteral("no answer in the test's time")});
}

inline std::pair<QList<ServerFeed>, SyncFailure> feedsOf(SyncService &service)
{
    std::optional<std::pair<QList<ServerFeed>, SyncFailure>> got;
    // The callback brings two values, so they are stored as a pair; the feeds are passed on even
    // when there is a failure, and the caller checks second.
    service.feeds([&](const QList<ServerFeed> &feeds, const SyncFailure &why) { got.emplace(feeds, why); });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(60)));
    return got.value_or(std::pair{QList<ServerFeed>{}, SyncFailure{SyncFailure::Kind::TimedOut, {}}});
}

inline std::pair<qint64, SyncFailure> subscribe(SyncService &service, const QString &address)
{
    std::optional<std::pair<qint64, SyncFailure>> got;
    service.subscribe(address, [&](qint64 id, const SyncFailure &why) { got.emplace(id, why); });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(60)));
    // Without an answer the id is 0, next to the TimedOut failure.
    return got.value_or(std::pair{qint64(0), SyncFailure{SyncFailure::Kind::TimedOut, {}}});
}

inline SyncFailure unsubscribe(SyncService &service, qint64 feedId)
{
    std::optional<SyncFailure> got;
    service.unsubscribe(feedId, [&](const SyncFailure &why) { got = why; });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(60)));
    return got.value_or(SyncFailure{SyncFailure::Kind::TimedOut, {}});
}

inline Page headlines(SyncService &service, qint64 sinceId, int skip, int limit)
{
    std::optional<Page> got;
    service.headlinesSince(sinceId, skip, limit, [&](const QList<Headline> &page, bool more, const SyncFailure &why) {
        got = Page{page, more, why};
    });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(60)));
    // The fallback has no headlines and more set to false, so a caller that loops over pages ends.
    return got.value_or(Page{{}, false, SyncFailure{SyncFailure::Kind::TimedOut, {}}});
}

inline SyncFailure markRead(SyncService &service, const QList<qint64> &ids)
{
    std::optional<SyncFailure> got;
    service.markRead(ids, [&](const SyncFailure &why) { got = why; });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(60)));
    return got.value_or(SyncFailure{SyncFailure::Kind::TimedOut, {}});
}

} // namespace hyt::test
