#include "feeds/FeedIngestion.h"

#include "feeds/DocumentStore.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"

namespace hyt {

namespace {

const QString kItemsTable = QStringLiteral("newrss");

} // namespace

struct FeedIngestion::Collect {
    QString sourceId;
    QString sourceName;
    CollectDone done;
    bool ready = false;
    std::optional<RssDocument> document;
    std::shared_ptr<FetchTicket> ticket;
};

FeedIngestion::FeedIngestion(FeedReader &reader, const QString &databasePath, NewItems &newItems)
    : m_reader(reader)
    , m_databasePath(databasePath)
    , m_newItems(newItems)
{
}

FeedIngestion::~FeedIngestion()
{
    if (m_showTicket)
        m_showTicket->cancel();
    cancelCollecting();
}

void FeedIngestion::RssXmlPrase(const QString &address, const QString &sourceId, ListDone done)
{
    // The older show is dropped: not stored unless its storing has begun, never shown.
    if (m_showTicket)
        m_showTicket->cancel();
    FeedWorker &worker = m_reader.worker();
    m_showTicket = m_reader.read<QList<NewsListRow>>(
        address,
        [&worker, path = m_databasePath, sourceId](std::optional<RssDocument> &document) {
            if (!document)
                return QList<NewsListRow>();
            return DocumentStore(worker.view(path, kItemsTable)).listDocument(*document, sourceId);
        },
        [this, done = std::move(done)](QList<NewsListRow> &rows) {
            m_showTicket.reset();
            done(rows);
        });
}

void FeedIngestion::RssXmlPrasekk(const QString &address, const QString &sourceId, const QString &sourceName,
                                  CollectDone done)
{
    const quint64 key = ++m_lastKey;
    Collect &collect = m_waiting[key];
    collect.sourceId = sourceId;
    collect.sourceName = sourceName;
    collect.done = std::move(done);
    // Parsing starts as soon as the document arrives; storing waits its turn.
    collect.ticket = m_reader.read(address, [this, key, collecting = m_collecting](std::optional<RssDocument> document) {
        if (collecting.cancelled())
            return;
        const auto it = m_waiting.find(key);
        if (it == m_waiting.end())
            return;
        it->second.ready = true;
        it->second.document = std::move(document);
        it->second.ticket.reset();
        storeReady();
    });
}

void FeedIngestion::storeReady()
{
    FeedWorker &worker = m_reader.worker();
    while (!m_waiting.empty() && m_waiting.begin()->second.ready) {
        Collect collect = std::move(m_waiting.begin()->second);
        m_waiting.erase(m_waiting.begin());
        // The worker runs jobs in order, so documents are stored in the order of the calls.
        worker.run<QList<NewItems::Row>>(
            m_collecting,
            [&worker, path = m_databasePath, document = std::move(collect.document), id = collect.sourceId,
             name = collect.sourceName] {
                if (!document)
                    return QList<NewItems::Row>();
                return DocumentStore(worker.view(path, kItemsTable)).collectDocument(*document, id, name);
            },
            [this, done = std::move(collect.done)](QList<NewItems::Row> &rows) {
                for (const NewItems::Row &row : std::as_const(rows))
                    m_newItems.append(row);
                if (done)
                    done(int(rows.size()));
            });
    }
}

void FeedIngestion::cancelCollecting()
{
    for (auto &[key, collect] : m_waiting) {
        if (collect.ticket)
            collect.ticket->cancel();
    }
    m_waiting.clear();
    m_collecting.cancel();
    m_collecting = FeedWorker::Client();
}

} // namespace hyt
