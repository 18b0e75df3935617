#include "sync/AccountSync.h"

#include "feeds/FeedReader.h"
#include "feeds/FeedWorker.h"
#include "feeds/NewItems.h"
#include "platform/CredentialStore.h"
#include "store/ItemTable.h"
#include "store/SourceAddress.h"
#include "store/SourceTable.h"
#include "store/SyncAccountFile.h"
#include "sync/NewRowsBySource.h"
#include "sync/SourcePlan.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <vector>
#include <utility>

namespace hyt {

// Sync failures, as the feeds' are: off unless QT_LOGGING_RULES="hyt.sync=true".
// The server's words only, never the password.
Q_LOGGING_CATEGORY(hytSync, "hyt.sync", QtCriticalMsg)

struct AccountSync::Pass {
    CancelToken alive;
    Done done;
    QStringList carried;
    QHash<qint64, HeadlineStore::Target> targets;
    // The walk's new unread rows, told at the end.
    NewRowsBySource rows;
    // The sources here as compared, and those of them that stay local.
    QList<SourceTable::Source> here;
    LocalSources local;
    int found = 0;
    int waiting = 0;   // subscriptions and unsubscriptions under way
    // The walk's pages are fetched while the sources are compared; they are
    // stored, in order, once the comparison says which sources they go to.
    struct Page {
        QList<Headline> headlines;
        bool more = false;
        SyncState::Walk at;
    };
    std::deque<Page> fetched;
    SyncState::Walk nextPage;
    bool fetching = false;
    bool storing = false;
    bool lastPageIn = false;
    std::optional<SyncFailure> walkFailed;
    bool compared = false;   // the sources agree both ways; the targets are known
    // The walk's first page was a full one: the account's newest, read state and all.
    bool newestWalked = false;
    bool ending = false;
    bool full = false;   // NewItems took no more
    bool gone() const { return alive.cancelled(); }
};

AccountSync::AccountSync(const Services &services, QObject *parent)
    : QObject(parent), m_services(services)
{
    m_sources.setDatabaseName(services.databasePath);
    m_items.setDatabaseName(services.databasePath);
    reload();
}

AccountSync::~AccountSync()
{
    m_alive.cancel();
}

void AccountSync::reload()
{
    // What the old account's calls bring is dropped; a pass under way ends
    // now with what it stored, its sources fetched.
    m_alive.cancel();
    m_alive = CancelToken();
    m_sending = false;
    if (const std::shared_ptr<Pass> pass = m_current.lock(); pass && !pass->gone()) {
        pass->carried.clear();
        QTimer::singleShot(0, this, [this, pass] { end(pass, {}); });
    }
    m_loggedIn = false;
    m_refused.clear();
    m_lastLocal.clear();
    m_account.reset();
    const std::optional<SyncAccountFile::Account> file = SyncAccountFile(m_services.databasePath).load();
    if (!file) {
        m_state.reset();
        return;
    }
    m_account = SyncAccount{file->serverAddress, file->userName};
    if (!m_state) {
        m_state = std::make_unique<SyncState>(SyncState::pathBeside(m_services.databasePath));
        m_state->open();
    }
    m_state->setAccount(*m_account);
}

void AccountSync::supply(const CancelToken &alive, Done done)
{
    auto pass = std::make_shared<Pass>();
    pass->alive = alive;
    pass->done = std::move(done);
    m_current = pass;
    if (!m_account || !m_state || !m_state->isOpen()) {
        QTimer::singleShot(0, this, [pass] {
            if (!pass->gone())
                pass->done({});
        });
        return;
    }
    if (m_loggedIn) {
        QTimer::singleShot(0, this, [this, pass] { loggedIn(pass); });
        return;
    }
    const SyncAccount account = *m_account;
    const CancelToken sync = m_alive;
    m_services.credentials->read(SyncAccountFile::passwordKey(), [this, sync, pass, account](const CredentialResult &read) {
        if (sync.cancelled() || pass->gone())
            return;
        if (read.failed())
            return end(pass, {SyncFailure::Kind::Refused, QStringLiteral("凭据存储中没有同步密码：") + read.detail});
        m_services.service->logIn(account, read.secret, [this, sync, pass](const SyncFailure &why) {
            if (sync.cancelled())
                return;
            m_loggedIn = !why.failed();
            if (why.failed())
                return end(pass, why);
            loggedIn(pass);
        });
    });
}

void AccountSync::loggedIn(const std::shared_ptr<Pass> &pass)
{
    if (pass->gone())
        return;
    sendMarks();
    const CancelToken sync = m_alive;
    m_services.service->feeds([this, sync, pass](const QList<ServerFeed> &feeds, const SyncFailure &why) {
        if (sync.cancelled() || pass->gone() || pass->ending)
            return;
        if (why.failed())
            return end(pass, why);
        reconcile(pass, feeds);
    });
    // Asking may have ended the account already: a reload while it posted.
    if (sync.cancelled())
        return;
    pass->nextPage = m_state->walk().value_or(SyncState::Walk{});
    fetchPage(pass);
}

void AccountSync::reconcile(const std::shared_ptr<Pass> &pass, const QList<ServerFeed> &feeds)
{
    SourceTable sources(m_sources);
    const QList<SourceTable::Source> here = sources.all();
    const QList<SyncState::KnownSource> known = m_state->knownSources();
    const QSet<QString> refused(m_refused.keyBegin(), m_refused.keyEnd());
    const SourcePlan plan = SourcePlan::of(feeds, here, known, m_state->addedSources(), refused);
    applyHere(*pass, plan, here, known);
    pass->here = here;
    if (!plan.addHere.isEmpty() || !plan.removeHere.isEmpty())
        Q_EMIT sourcesChanged();
    subscribeThere(pass, plan);
}

// The plan's changes here, and what this pass carries. One commit in each
// file, however many sources change.
void AccountSync::applyHere(Pass &pass, const SourcePlan &plan, const QList<SourceTable::Source> &here,
                            const QList<SyncState::KnownSource> &known)
{
    SourceTable sources(m_sources);
    SyncState::Batch batch(*m_state);
    DatabaseView::Transaction transaction(m_sources);

    for (const QString &address : plan.forgetKnown)
        m_state->forgetKnownSource(address);
    for (const QString &address : plan.removeHere) {
        sources.remove(address);
        m_state->forgetSource(address);
    }
    // Ticked off here, a source the sync added is the user's own choice now.
    for (const SourceTable::Source &source : here) {
        if (!source.updating())
            m_state->noteSourceChanged(source.address);
    }
    QList<SourcePlan::Pairing> carried = plan.both;
    QList<SourceTable::NewSource> adding;
    for (const ServerFeed &feed : plan.addHere)
        adding.append({feed.title.isEmpty() ? feed.address : feed.title, feed.address, true});
    if (!adding.isEmpty() && sources.addAll(adding).ok) {
        for (const ServerFeed &feed : plan.addHere) {
            m_state->noteAddedSource(feed.address, feed.id);
            m_state->noteKnownSource(feed.address, feed.id);
            carried.append({feed.address, feed.id});
        }
    }
    for (const SourcePlan::Pairing &both : plan.both) {
        if (!known.contains(SyncState::KnownSource{both.address, both.feedId}))
            m_state->noteKnownSource(both.address, both.feedId);
    }
    transaction.commit();
    // Read again: the sources added just now are carried by this pass already.
    const QList<SourceTable::Source> now = plan.addHere.isEmpty() ? here : sources.all();
    QHash<QString, const SourceTable::Source *> byAddress;
    QHash<QString, int> order;
    for (const SourceTable::Source &source : now) {
        byAddress.insert(source.address, &source);
        order.insert(source.id, int(order.size()));
    }
    pass.rows.setOrder(order);
    for (const SourcePlan::Pairing &pairing : carried) {
        const SourceTable::Source *source = byAddress.value(pairing.address);
        if (source && source->updating()) {
            pass.carried.append(source->address);
            pass.targets.insert(pairing.feedId, {source->id, source->name});
        }
    }
}

void AccountSync::subscribeThere(const std::shared_ptr<Pass> &pass, const SourcePlan &plan)
{
    const CancelToken sync = m_alive;
    auto settled = [this, sync, pass] {
        if (!sync.cancelled() && !pass->gone() && --pass->waiting == 0)
            walk(pass);
    };
    pass->waiting = 1 + int(plan.unsubscribe.size() + plan.subscribe.size());
    // An unsubscription that fails is asked again next pass: the feed is still known.
    for (const SourcePlan::Pairing &gone : plan.unsubscribe) {
        m_services.service->unsubscribe(gone.feedId, [this, sync, address = gone.address, settled](const SyncFailure &why) {
            if (sync.cancelled())
                return;
            if (!why.failed())
                m_state->forgetKnownSource(address);
            settled();
        });
    }
    for (const QString &address : plan.subscribe) {
        const auto subscribed = [this, sync, address, settled](qint64 feedId, const SyncFailure &why) {
            if (sync.cancelled())
                return;
            // The server's reason stays in the log; the source stays local for this run.
            if (why.failed()) {
                qCInfo(hytSync) << "not subscribed:" << address << why.detail;
                if (why.kind == SyncFailure::Kind::Refused)
                    m_refused.insert(SourcePlan::key(address), why.detail);
            } else if (feedId > 0) {
                m_state->noteKnownSource(address, feedId);
            }
            settled();
        };
        m_services.service->subscribe(SourcePlan::serverAddress(address), subscribed);
    }
    settled();
}

LocalSources AccountSync::stayingLocal(const QList<SourceTable::Source> &here) const
{
    LocalSources local;
    for (const SourceTable::Source &source : here) {
        if (!SourceAddress::isWeb(source.address))
            local.append({source.address, QStringLiteral("本地文件，不同步")});
        else if (const auto why = m_refused.constFind(SourcePlan::key(source.address)); why != m_refused.cend())
            local.append({source.address, *why});
    }
    return local;
}

void AccountSync::walk(const std::shared_ptr<Pass> &pass)
{
    // Every subscription has answered: the refusals of this pass are in.
    pass->local = stayingLocal(pass->here);
    if (pass->carried.isEmpty())
        return end(pass, {});
    pass->compared = true;
    storeNext(pass);
}

void AccountSync::fetchPage(const std::shared_ptr<Pass> &pass)
{
    if (pass->fetching || pass->lastPageIn || pass->walkFailed || pass->ending || pass->fetched.size() >= kPagesAhead)
        return;
    pass->fetching = true;
    const CancelToken sync = m_alive;
    const SyncState::Walk at = pass->nextPage;
    m_services.service->headlinesSince(m_state->lastHeadlineId(), at.skip, kPageSize,
                                       [this, sync, pass, at](const QList<Headline> &page, bool more, const SyncFailure &why) {
                                           if (sync.cancelled() || pass->gone() || pass->ending)
                                               return;
                                           pass->fetching = false;
                                           if (why.failed())
                                               pass->walkFailed = why;
                                           else
                                               fetched(pass, page, more, at);
                                           storeNext(pass);
                                       });
}

SyncState::Walk AccountSync::after(const QList<Headline> &page, const SyncState::Walk &at)
{
    SyncState::Walk next{at.skip + int(page.size()), at.highestId};
    for (const Headline &headline : page)
        next.highestId = std::max(next.highestId, headline.id);
    return next;
}

void AccountSync::fetched(const std::shared_ptr<Pass> &pass, const QList<Headline> &page, bool more,
                          const SyncState::Walk &at)
{
    pass->fetched.push_back({page, more, at});
    if (!more || page.isEmpty())
        pass->lastPageIn = true;
    pass->nextPage = after(page, at);
    fetchPage(pass);
}

// The fetched pages are stored one at a time, in the walk's order; a walk cut
// off ends the pass once the pages before the cut are stored.
void AccountSync::storeNext(const std::shared_ptr<Pass> &pass)
{
    if (!pass->compared || pass->storing || pass->ending)
        return;
    if (pass->fetched.empty()) {
        if (pass->walkFailed)
            return end(pass, *pass->walkFailed);
        if (pass->lastPageIn) {
            m_state->finishWalk();
            refreshReadMarks(pass);
        }
        return;
    }
    Pass::Page page = std::move(pass->fetched.front());
    pass->fetched.pop_front();
    storePage(pass, page.headlines, page.at);
    fetchPage(pass);
}

void AccountSync::storePage(const std::shared_ptr<Pass> &pass, const QList<Headline> &page, const SyncState::Walk &at)
{
    const SyncState::Walk next = after(page, at);
    FeedWorker &worker = m_services.reader->worker();
    const QString itemsPath = m_services.databasePath;
    const QString statePath = SyncState::pathBeside(itemsPath);
    std::function<HeadlineStore::Stored()> job = [&worker, itemsPath, statePath, page, targets = pass->targets, next] {
        SyncState state(statePath);
        if (!state.open())
            {
            HeadlineStore::Stored failed;
            failed.failed = true;
            return failed;
        }
        return HeadlineStore(worker.view(itemsPath, ItemTable::table()), state).store(page, targets, next);
    };
    const CancelToken sync = m_alive;
    const bool newest = at.skip == 0 && page.size() >= kPageSize;
    pass->storing = true;
    worker.run<HeadlineStore::Stored>(sync, std::move(job), [this, pass, newest](HeadlineStore::Stored &stored) {
        pass->storing = false;
        pass->rows.addPage(std::move(stored.rows));
        pass->newestWalked = pass->newestWalked || newest;
        if (pass->gone())
            return;
        if (stored.locked || stored.failed)
            return end(pass, {SyncFailure::Kind::Refused, QStringLiteral("the items could not be stored")});
        storeNext(pass);
    });
}

// Items read elsewhere since they came here: the newest headlines' read state.
// A walk whose first page was full brought the newest page already.
void AccountSync::refreshReadMarks(const std::shared_ptr<Pass> &pass)
{
    if (pass->newestWalked)
        return end(pass, {});
    const CancelToken sync = m_alive;
    m_services.service->headlinesSince(0, 0, kPageSize, [this, sync, pass](const QList<Headline> &page, bool, const SyncFailure &why) {
        if (sync.cancelled() || pass->gone())
            return;
        // The pass's items are in; a refresh that fails is tried again next pass.
        if (why.failed())
            return end(pass, {});
        FeedWorker &worker = m_services.reader->worker();
        std::function<bool()> job = [&worker, itemsPath = m_services.databasePath, page] {
            SyncState state(SyncState::pathBeside(itemsPath));
            return state.open() && HeadlineStore(worker.view(itemsPath, ItemTable::table()), state).markRead(page);
        };
        worker.run<bool>(sync, std::move(job), [this, pass](bool &) { end(pass, {}); });
    });
}

void AccountSync::end(const std::shared_ptr<Pass> &pass, const SyncFailure &failure)
{
    // Ended already (by a reload), or telling its rows.
    if (!pass->done || pass->ending)
        return;
    pass->ending = true;
    m_lastFailure = failure;
    m_lastLocal = pass->local;
    if (failure.kind == SyncFailure::Kind::WrongLogin || failure.kind == SyncFailure::Kind::ApiDisabled)
        m_loggedIn = false;
    if (failure.failed()) {
        qCWarning(hytSync) << "sync failed:" << int(failure.kind) << failure.detail;
        pass->carried.clear();
    }
    tellRows(pass, failure);
}

// What the walk stored goes to NewItems as a pass lists fetched items, a
// slice a turn: a first sync brings tens of thousands.
void AccountSync::tellRows(const std::shared_ptr<Pass> &pass, const SyncFailure &failure)
{
    const NewItems::Row *row = nullptr;
    for (int told = 0; told < kRowsToldPerTurn && (row = pass->rows.next()); ++told) {
        // A full table takes no more; the items are stored all the same, the
        // rows left are only let go of, as many a turn.
        if (pass->full || !m_services.newItems->append(*row)) {
            pass->full = true;
            continue;
        }
        ++pass->found;
    }
    if (row && !pass->gone()) {
        QTimer::singleShot(0, this, [this, pass, failure] { tellRows(pass, failure); });
        return;
    }
    pass->rows = {};
    Q_EMIT passSynced(failure);
    const Done done = std::exchange(pass->done, nullptr);
    if (!pass->gone())
        done({pass->carried, pass->found});
}

void AccountSync::itemViewed(const QString &link)
{
    if (!m_state || !m_state->isOpen())
        return;
    const std::optional<qint64> row = ItemTable(m_items).rowIdOfLink(link);
    const std::optional<qint64> headline = row ? m_state->headlineOf(*row) : std::nullopt;
    if (!headline || !m_state->queueReadMark(*headline))
        return;
    if (m_loggedIn)
        sendMarks();
}

void AccountSync::sendMarks()
{
    if (m_sending) {
        m_sendAgain = true;
        return;
    }
    const QList<qint64> marks = m_state ? m_state->queuedReadMarks() : QList<qint64>{};
    if (marks.isEmpty())
        return;
    m_sending = true;
    const CancelToken sync = m_alive;
    m_services.service->markRead(marks, [this, sync, marks](const SyncFailure &why) {
        if (sync.cancelled())
            return;
        m_sending = false;
        if (!why.failed() && m_state)
            m_state->clearReadMarks(marks);
        Q_EMIT marksAnswered(why);
        if (std::exchange(m_sendAgain, false) && !why.failed())
            sendMarks();
    });
}

} // namespace hyt
