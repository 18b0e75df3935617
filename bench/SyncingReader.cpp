/*
 * Runs update passes with an account's sync attached. The constructor saves the account and
 * password first, builds AccountSync over them and hands it to the cycle as supplier; each pass
 * then waits for the cycle's signal and checks the sync's outcome.
 */
#include "SyncingReader.h"

#include "SeededTtRss.h"

#include "store/SyncAccountFile.h"

namespace hyt::bench {

SyncingReader::SyncingReader(const QString &databasePath, const SyncAccount &account, const QString &password)
    : m_pass(databasePath)
{
    SyncAccountFile(databasePath).save({account.serverAddress, account.userName});
    m_credentials.secrets.insert(SyncAccountFile::passwordKey(), password);
    m_pass.cycle.resetSharedState();
    AccountSync::Services services;
    services.service = &m_service;
    services.credentials = &m_credentials;
    services.reader = &m_pass.reader;
    services.newItems = &m_pass.newItems;
    services.databasePath = databasePath;
    m_sync = std::make_unique<AccountSync>(services);
    m_pass.cycle.setSupplier(m_sync.get());
}

SyncingReader::~SyncingReader()
{
    // m_sync is declared after m_pass and so destroyed before it; the cycle would be left with a
    // dangling supplier.
    m_pass.cycle.setSupplier(nullptr);
}

bool SyncingReader::pass(int limitMs)
{
    m_pass.cycle.popupClosed();
    bool finished = false;
    const QMetaObject::Connection done =
        QObject::connect(&m_pass.cycle, &UpdateCycle::passFinished, [&finished] { finished = true; });
    // From the event loop, as the timer starts it: its setting out is measured too.
    QTimer::singleShot(0, &m_pass.cycle, &UpdateCycle::onTimer3);
    const bool ended = waitFor([&finished] { return finished; }, limitMs);
    // The slot writes to a local by reference, so it must be gone before returning, also when the
    // wait ran out.
    QObject::disconnect(done);
    return ended && !m_sync->lastFailure().failed();
}

} // namespace hyt::bench
