#include "feeds/CollectingPass.h"

#include "feeds/DocumentStore.h"
#include "feeds/FeedReader.h"
#include "store/ItemTable.h"

#include <map>

namespace hyt {

namespace {

// Each try waits for the lock as long as a connection does (DatabaseView::busyWait()).
constexpr int kStoreTries = 3;
// What telling home of stored sources may hold its event loop at a time.
constexpr std::chrono::milliseconds kTellTurn{4};

} // namespace

// The worker's side of the pass: documents read ahead of their turn wait here.
// Only worker jobs touch it, and they run one at a time.
struct CollectingPass::Order {
    std::vector<Source> sources;
    QString databasePath;
    std::size_t next = 0;
    std::map<std::size_t, FeedRead> waiting;
    // Another program held the file past every try: the rest of the pass waits no more.
    bool lockedOut = false;

    QList<Finished> arrive(std::size_t index, FeedRead read, FeedWorker &worker)
    {
        waiting.emplace(index, std::move(read));
        QList<Finished> finished;
        for (auto it = waiting.find(next); it != waiting.end(); it = waiting.find(++next)) {
            finished.append(store(it->first, it->second, worker));
            waiting.erase(it);
        }
        return finished;
    }

    Finished store(std::size_t index, FeedRead &read, FeedWorker &worker)
    {
        Finished finished;
        finished.stored.index = index;
        if (read.document) {
            const Source &source = sources[index];
            finished.stored.itemsRead = int(read.document->items.size());
            DocumentStore store(worker.view(databasePath, ItemTable::table()));
            bool locked = true;
            for (int tries = 0; locked && !lockedOut && tries < kStoreTries; ++tries)
                finished.rows = store.collectDocument(*read.document, source.id, source.name, &locked);
            lockedOut = locked;
            finished.stored.left = locked;
            finished.stored.found = int(finished.rows.size());
            read.document.reset();
        }
        finished.stored.read = std::move(read);
        return finished;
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

void CollectingPass::load(std::size_t index)
{
    FeedWorker &worker = m_reader.worker();
    m_tickets[index] = m_reader.readForPass<QList<Finished>>(
        m_addresses[index],
        [order = m_order, index, &worker](FeedRead &read) { return order->arrive(index, std::move(read), worker); },
        [this, index](QList<Finished> &finished) { deliver(index, finished); });
}

void CollectingPass::deliver(std::size_t index, QList<Finished> &finished)
{
    m_tickets[index].reset();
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
