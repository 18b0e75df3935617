#pragma once

#include "feeds/PassSupplier.h"
#include "store/DatabaseView.h"
#include "store/SourceTable.h"
#include "sync/HeadlineStore.h"
#include "sync/LocalSource.h"
#include "sync/SyncService.h"
#include "sync/SyncState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace hyt {

class CredentialStore;
class FeedReader;
class NewItems;
struct SourcePlan;

// The account the reader follows, for the whole run: at the start of each
// update pass it logs in (once a pass at most), makes the sources here and
// the feeds there agree (SourcePlan), sends the read marks made here, and
// walks the headlines the server fetched since the last pass, page by page,
// into the items table and NewItems (HeadlineStore, on the feed worker). The
// ticked sources the server carries are then not fetched by the pass. Items
// read elsewhere are marked viewed here when they are among the newest page
// of the account's headlines (asked for after the walk, unless its first page
// was a full one: that was the newest page). The walk's pages are asked for
// while the server lists its feeds; they are stored once the sources agree,
// and a walk cut off ends the pass only after that, so the sources go both
// ways in every pass that got the server's list.
//
// - No account file, nothing happens: no sync.db is made, nothing is asked.
// - The password is read from the credential store when a login is due; only
//   the service keeps it, to log in again when a session expires.
// - reload() (the account saved or forgotten) ends a pass under way at once:
//   its sources are fetched, what it stored stays.
// - Any failure (no password, login refused, the server unreachable or
//   answering badly, mid-walk too) leaves every source to the fetch: nothing
//   is carried. A walk cut off goes on where it stopped at the next pass.
// - The pass's new rows go to NewItems kRowsToldPerTurn a turn of the event
//   loop, so that tens of thousands never hold it; the pass ends after the last.
// - A read mark made here is queued in the sync state before itemViewed()
//   returns, and leaves the queue only once the server took it: at once when
//   logged in, else at the next pass.
class AccountSync : public QObject, public PassSupplier {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    // The new rows a pass appends to NewItems in one turn of the event loop.
    static constexpr int kRowsToldPerTurn = 1000;
    // Pages of the walk fetched and not yet stored, at most: they wait for
    // the sources' comparison, or for the worker.
    static constexpr std::size_t kPagesAhead = 8;

    struct Services {
        SyncService *service = nullptr;
        CredentialStore *credentials = nullptr;
        FeedReader *reader = nullptr;
        NewItems *newItems = nullptr;
        QString databasePath;
    };

    explicit AccountSync(const Services &services, QObject *parent = nullptr);
    ~AccountSync() override;

    // Reads the account file again: after the sync window saved or forgot it.
    void reload();
    bool hasAccount() const { return m_account.has_value(); }

    void supply(const CancelToken &alive, Done done) override;

    // An item here was opened: its link, as the main window marks it viewed.
    void itemViewed(const QString &link);

    // How the last pass's sync went; None when it went through.
    const SyncFailure &lastFailure() const { return m_lastFailure; }
    // The sources the last pass left local, in the list's order: local files,
    // and the web sources whose subscription the server refused in this run.
    // Empty when the pass ended before it compared the sources.
    const LocalSources &lastLocalSources() const { return m_lastLocal; }

Q_SIGNALS:
    void passSynced(const SyncFailure &failure);
    // A pass added or removed sources here.
    void sourcesChanged();
    // The server answered a sending of the queued read marks.
    void marksAnswered(const SyncFailure &failure);

private:
    struct Pass;

    void loggedIn(const std::shared_ptr<Pass> &pass);
    void reconcile(const std::shared_ptr<Pass> &pass, const QList<ServerFeed> &feeds);
    void applyHere(Pass &pass, const SourcePlan &plan, const QList<SourceTable::Source> &here,
                   const QList<SyncState::KnownSource> &known);
    void subscribeThere(const std::shared_ptr<Pass> &pass, const SourcePlan &plan);
    LocalSources stayingLocal(const QList<SourceTable::Source> &here) const;
    void walk(const std::shared_ptr<Pass> &pass);
    void fetchPage(const std::shared_ptr<Pass> &pass);
    void fetched(const std::shared_ptr<Pass> &pass, const QList<Headline> &page, bool more, const SyncState::Walk &at);
    void storeNext(const std::shared_ptr<Pass> &pass);
    void storePage(const std::shared_ptr<Pass> &pass, const QList<Headline> &page, const SyncState::Walk &at);
    static SyncState::Walk after(const QList<Headline> &page, const SyncState::Walk &at);
    void refreshReadMarks(const std::shared_ptr<Pass> &pass);
    void end(const std::shared_ptr<Pass> &pass, const SyncFailure &failure);
    void tellRows(const std::shared_ptr<Pass> &pass, const SyncFailure &failure);
    void sendMarks();

    Services m_services;
    std::optional<SyncAccount> m_account;
    std::unique_ptr<SyncState> m_state;
    DatabaseView m_sources;
    DatabaseView m_items;
    bool m_loggedIn = false;
    bool m_sending = false;
    bool m_sendAgain = false;
    // Sources whose subscription the server refused in this run, by key, with
    // the server's words: not asked again.
    QHash<QString, QString> m_refused;
    SyncFailure m_lastFailure;
    LocalSources m_lastLocal;
    std::weak_ptr<Pass> m_current;
    CancelToken m_alive;
};

} // namespace hyt
