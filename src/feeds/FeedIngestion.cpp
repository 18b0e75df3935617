#include "feeds/FeedIngestion.h"

#include "feeds/DocumentStore.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/SourceFetchLog.h"

namespace hyt {

namespace {

const QString kItemsTable = QStringLiteral("newrss");

struct Shown {
    QList<NewsListRow> rows;
    int stored = 0;
    QString failure;
};

struct Collected {
    QList<NewItems::Row> rows;
    int itemsRead = 0;
    QString failure;
};

} // namespace

struct FeedIngestion::Collect {
    QString sourceId;
    QString sourceName;
    CollectDone done;
    bool ready = false;
    std::optional<RssDocument> document;
    QString failure;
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
    m_showTicket = m_reader.read<Shown>(
        address,
        [&worker, path = m_databasePath, sourceId](std::optional<RssDocument> &document, const QString &failure) {
            Shown shown;
            shown.failure = failure;
            if (document)
                shown.rows = DocumentStore(worker.view(path, kItemsTable)).listDocument(*document, sourceId, &shown.stored);
            return shown;
        },
        [this, address, done = std::move(done)](Shown &shown) {
            m_showTicket.reset();
            if (m_fetchLog)
                m_fetchLog->record(address, {QDateTime::currentDateTime(), int(shown.rows.size()), shown.stored, shown.failure});
            done(shown.rows);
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
    collect.ticket = m_reader.readReporting(
        address, [this, key, collecting = m_collecting](std::optional<RssDocument> document, const QString &failure) {
            if (collecting.cancelled())
                return;
            const auto it = m_waiting.find(key);
            if (it == m_waiting.end())
                return;
            it->second.ready = true;
            it->second.document = std::move(document);
            it->second.failure = failure;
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
        worker.run<Collected>(
            m_collecting,
            [&worker, path = m_databasePath, document = std::move(collect.document), failure = collect.failure,
             id = collect.sourceId, name = collect.sourceName] {
                Collected collected;
                collected.failure = failure;
                if (document) {
                    collected.itemsRead = int(document->items.size());
                    collected.rows = DocumentStore(worker.view(path, kItemsTable)).collectDocument(*document, id, name);
                }
                return collected;
            },
            [this, done = std::move(collect.done)](Collected &collected) {
                for (const NewItems::Row &row : std::as_const(collected.rows))
                    m_newItems.append(row);
                if (done)
                    done({QDateTime::currentDateTime(), collected.itemsRead, int(collected.rows.size()), collected.failure});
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
