#pragma once

#include "BenchPass.h"

#include "support/FakeCredentialStore.h"
#include "sync/AccountSync.h"
#include "sync/SyncService.h"
#include "sync/TtRssService.h"

#include <QString>

#include <memory>

namespace hyt::bench {

// A reader following an account, over one database file: the program's pass
// (UpdateCycle, the feed worker, NewItems) with AccountSync and TtRssService
// on the program's fetcher, as the application wires them. Its password is in
// a credential store in memory.
class SyncingReader {
public:
    SyncingReader(const QString &databasePath, const SyncAccount &account, const QString &password);
    ~SyncingReader();

    // One update pass from an empty NewItems, as the cycle's timer starts it;
    // false when it did not end within `limitMs` or its sync failed.
    bool pass(int limitMs);

    BenchPass &program() { return m_pass; }
    AccountSync &sync() { return *m_sync; }

private:
    BenchPass m_pass;
    TtRssService m_service{m_pass.fetcher};
    test::FakeCredentialStore m_credentials;
    std::unique_ptr<AccountSync> m_sync;
};

} // namespace hyt::bench
