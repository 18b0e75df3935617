#include "feeds/FeedIngestion.h"

#include "feeds/DocumentStore.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/SourceFetchLog.h"
#include "store/DatabaseView.h"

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
    cancelCollecting();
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
    m_showTicket = m_reader.read<Shown>(
        address,
        [&worker, path = databasePath(), sourceId](std::optional<RssDocument> &document, const FetchFailure &failure) {
            Shown shown;
            shown.failure = failure;
            if (document)
                shown.rows = DocumentStore(worker.view(path, DocumentStore::table())).listDocument(*document, sourceId, &shown.stored);
            return shown;
        },
        [this, address, done = std::move(done)](Shown &shown) {
            m_showTicket.reset();
            if (m_fetchLog)
                m_fetchLog->record(address, {QDateTime::currentDateTime(), int(shown.rows.size()), shown.stored, shown.failure});
            done(shown.rows);
        });
}

void FeedIngestion::collectDocument(std::optional<RssDocument> document, const QString &sourceId,
                                    const QString &sourceName, CollectDone done)
{
    FeedWorker &worker = m_reader.worker();
    // The worker runs jobs in order, so documents are stored in the order of the calls.
    worker.run<QList<NewItems::Row>>(
        m_collecting,
        [&worker, path = databasePath(), document = std::move(document), id = sourceId, name = sourceName] {
            if (!document)
                return QList<NewItems::Row>();
            return DocumentStore(worker.view(path, DocumentStore::table())).collectDocument(*document, id, name);
        },
        [this, done = std::move(done)](QList<NewItems::Row> &rows) {
            for (const NewItems::Row &row : std::as_const(rows))
                m_newItems.append(row);
            if (done)
                done(int(rows.size()));
        });
}

void FeedIngestion::cancelCollecting()
{
    m_collecting.cancel();
    m_collecting = FeedWorker::Client();
}

} // namespace hyt
