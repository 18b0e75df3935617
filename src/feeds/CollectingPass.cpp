#include "feeds/CollectingPass.h"

#include "feeds/DocumentStore.h"
#include "feeds/FeedReader.h"
#include "store/DatabaseView.h"
#include "store/ItemTable.h"

#include <QFileInfo>

#include <map>

namespace hyt {

namespace {

// Each try waits for the lock as long as a connection does (DatabaseView::busyWait()).
constexpr int kStoreTries = 3;
// What telling home of stored sources may hold its event loop at a time.
constexpr std::chrono::milliseconds kTellTurn{4};
// A log this large when a pass begins was kept by a read through the last
// pass's checkpoint, or grew between passes: it goes before the pass adds more.
constexpr qint64 kLogBeforePass = 8 << 20;

} // namespace

// The worker's side of the pass: documents read ahead of their turn wait here.
// Only worker jobs touch it, and they run one at a time.
struct CollectingPass::Order {
    std::vector<Source> sources;
    QString databasePath;
    std::size_t next = 0;
    std::map<std::size_t, FeedRead> waiting;
    // A store job is posted and has not run yet.
    bool storing = false;
    // Another program held the file past every try: the rest of the pass waits no more.
    bool lockedOut = false;

    // True when the document makes a store job due.
    bool park(std::size_t index, FeedRead read)
    {
        waiting.emplace(index, std::move(read));
        if (storing || !waiting.contains(next))
            return false;
        storing = true;
        return true;
    }

    // The reads ready in order from `next`, as many as one slice takes, stored
    // in one transaction; `more` when ready ones remain for another slice.
    QList<Finished> storeSlice(FeedWorker &worker, bool &more)
    {
        std::vector<std::size_t> ready;
        std::vector<DocumentStore::SliceDocument> documents;
        for (std::size_t i = next; waiting.contains(i) && documents.size() < kSliceDocuments; ++i) {
            ready.push_back(i);
            if (const FeedRead &read = waiting.at(i); read.document)
                documents.push_back({&*read.document, sources[i].id, sources[i].name});
        }
        DatabaseView &items = worker.view(databasePath, ItemTable::table());
        if (next == 0)
            settleLog(items, kLogBeforePass);
        DocumentStore::Slice slice;
        slice.locked = true;
        DocumentStore store(items);
        for (int tries = 0; slice.locked && !lockedOut && !documents.empty() && tries < kStoreTries; ++tries)
            slice = store.collectSlice(documents, kSliceTime);
        lockedOut = lockedOut || (slice.locked && !documents.empty());
        QList<Finished> finished;
        qsizetype taken = 0;
        for (std::size_t index : ready) {
            auto it = waiting.find(index);
            FeedRead &read = it->second;
            if (read.document) {
                // A slice cut short by its time: the rest wait for the next.
                if (!lockedOut && taken == slice.rows.size())
                    break;
                Finished one;
                one.stored.itemsRead = int(read.document->items.size());
                one.stored.left = lockedOut;
                if (!lockedOut)
                    one.rows = std::move(slice.rows[taken++]);
                one.stored.found = int(one.rows.size());
                read.document.reset();
                finished.append(std::move(one));
            } else {
                finished.append(Finished{});
            }
            finished.last().stored.index = index;
            finished.last().stored.read = std::move(read);
            waiting.erase(it);
            ++next;
        }
        more = waiting.contains(next);
        storing = more;
        return finished;
    }

    void settleLog(DatabaseView &items, qint64 overBytes) const
    {
        if (QFileInfo(databasePath + QStringLiteral("-wal")).size() > overBytes)
            items.checkpointLog();
    }
};

CollectingPass::CollectingPass(FeedReader &reader, const QString &databasePath, NewItems &newItems,
                               std::vector<Source> sources, Done done)
    : m_reader(reader)
    , m_newItems(newItems)
    , m_done(std::move(done))
    , m_order(std::make_shared<Order>())
    , m_tickets(sources.size())
    , m_telling({.turn = kTellTurn}, [this] { return tellOne(); })
{
    m_addresses.reserve(sources.size());
    for (const Source &source : sources)
        m_addresses.push_back(source.address);
    m_order->sources = std::move(sources);
    m_order->databasePath = databasePath;
}

CollectingPass::~CollectingPass()
{
    m_alive.cancel();
    for (const auto &ticket : m_tickets) {
        if (ticket)
            ticket->cancel();
    }
}

// The store job goes behind the reads already queued on the worker, so that
// it finds every document they bring ready, and stores them as one slice.
void CollectingPass::load(std::size_t index)
{
    FeedWorker &worker = m_reader.worker();
    m_tickets[index] = m_reader.readForPass<bool>(
        m_addresses[index],
        [order = m_order, index, &worker, alive = m_alive, this](FeedRead &read) {
            if (order->park(index, std::move(read)))
                postStore(order, worker, alive, this);
            return true;
        },
        [this, index](bool &) { m_tickets[index].reset(); });
}

// Worker thread. Only the job's `done` reaches the pass, and only while `alive`.
void CollectingPass::postStore(const std::shared_ptr<Order> &order, FeedWorker &worker, const CancelToken &alive,
                               CollectingPass *pass)
{
    worker.run<QList<Finished>>(
        alive,
        [order, &worker, alive, pass] {
            bool more = false;
            QList<Finished> finished = order->storeSlice(worker, more);
            if (more)
                postStore(order, worker, alive, pass);
            else if (order->next == order->sources.size())
                postCheckpoint(order, worker);
            return finished;
        },
        [pass](QList<Finished> &finished) { pass->deliver(finished); });
}

// Behind the last slice, so that home hears of it first. It runs even when the
// pass is gone by then: the file alone holds the pass, and the log stays
// within one pass's writes and what the windows wrote since the last one.
void CollectingPass::postCheckpoint(const std::shared_ptr<Order> &order, FeedWorker &worker)
{
    worker.run<bool>(
        CancelToken(),
        [order, &worker] {
            order->settleLog(worker.view(order->databasePath, ItemTable::table()), 0);
            return true;
        },
        nullptr);
}

void CollectingPass::deliver(QList<Finished> &finished)
{
    for (Finished &one : finished)
        m_untold.push_back(std::move(one));
    // A turn already waiting tells these after those before them.
    m_telling.runNow();
}

bool CollectingPass::tellOne()
{
    if (m_untold.empty())
        return false;
    Finished one = std::move(m_untold.front());
    m_untold.pop_front();
    if (one.stored.left)
        m_reader.forgetDocument(m_addresses[one.stored.index]);
    for (const NewItems::Row &row : one.rows)
        m_newItems.append(row);
    // The last source's answer may end the pass, and this object with it.
    const CancelToken alive = m_alive;
    const Done done = m_done;
    done(one.stored);
    return !alive.cancelled() && !m_untold.empty();
}

} // namespace hyt
