/*
 * Connects the reader with the item store. A shown source is fetched, its document is stored and
 * listed on the reader's worker thread, and the rows come back to the caller's thread.
 * m_showTicket stands for the one show under way, while a collecting pass belongs to whoever asked
 * for it.
 */
#include "feeds/FeedIngestion.h"

#include "feeds/DocumentStore.h"
#include "feeds/FeedReader.h"
#include "feeds/SourceFetchLog.h"
#include "store/DatabaseView.h"
#include "store/ItemTable.h"

namespace hyt {

namespace {

struct Shown {
    QList<NewsListRow> rows;
    int stored = 0;
    FetchFailure failure;
};

} // namespace

FeedIngestion::FeedIngestion(FeedReader &reader, DatabaseView &items, NewItems &newItems)
    : m_reader(reader)
    , m_items(items)
    , m_newItems(newItems)
{
}

FeedIngestion::~FeedIngestion()
{
    if (m_showTicket)
        m_showTicket->cancel();
}

// Taken at each call: the owner points its view at the file after building us.
QString FeedIngestion::databasePath() const
{
    return m_items.databaseName();
}

void FeedIngestion::RssXmlPrase(const QString &address, const QString &sourceId, ListDone done)
{
    // The older show is dropped: not stored unless its storing has begun, never shown.
    if (m_showTicket)
        m_showTicket->cancel();
    FeedWorker &worker = m_reader.worker();
    // The path is read here, on the calling thread, and captured by value, so the job on the
    // worker touches no member of this object.
    m_showTicket = m_reader.readToShow<Shown>(
        address,
        [&worker, path = databasePath(), sourceId](std::optional<RssDocument> &document, const FetchFailure &failure) {
            Shown shown;
            shown.failure = failure;
            if (document)
                shown.rows = DocumentStore(worker.view(path, ItemTable::table())).listDocument(*document, sourceId, &shown.stored);
            return shown;
        },
        [this, address, done = std::move(done)](Shown &shown) {
            // Cleared before done runs, because done may start another show; clearing it
            // afterwards would drop the new ticket, and that show could no longer be cancelled.
            m_showTicket.reset();
            if (m_fetchLog)
                m_fetchLog->record(address, {QDateTime::currentDateTime(), int(shown.rows.size()), shown.stored, shown.failure});
            done(shown.rows);
        });
}

std::unique_ptr<CollectingPass> FeedIngestion::collect(std::vector<CollectingPass::Source> sources,
                                                       CollectingPass::Done done)
{
    return std::make_unique<CollectingPass>(m_reader, databasePath(), m_newItems, std::move(sources), std::move(done));
}

} // namespace hyt
