#pragma once

#include "support/TtRssServer.h"
#include "sync/SyncService.h"

#include <QString>

#include <functional>
#include <memory>

namespace hyt::bench {

// The private Tiny Tiny RSS of the sync benchmarks, answering four requests
// at once as one behind php-fpm does, seeded with 1,000 feeds of
// 100 headlines (short runs: 20 of 50) at its first use, and stopped before
// the application goes. `server` is null when it could not start; `error`
// says why.
struct SeededTtRss {
    std::unique_ptr<test::TtRssServer> server;
    QString error;
    int headlines = 0;

    static SeededTtRss &get();

    SyncAccount account() const;
    static QString password();
    // The account's headlines on the server now.
    int countHeadlines() const;
    qint64 highestHeadlineId() const;
};

// Turns this thread's event loop until `done` holds or `limitMs` is up.
bool waitFor(const std::function<bool()> &done, int limitMs = 120000);

} // namespace hyt::bench
