#include "feeds/FeedIngestion.h"

#include "feeds/FeedReader.h"
#include "feeds/ItemDate.h"
#include "feeds/NewItems.h"
#include "feeds/SourceFetchLog.h"
#include "store/DatabaseView.h"
#include "store/StoreFlag.h"

namespace hyt {

namespace {

const QString kTitle = QStringLiteral("bt");
const QString kLink = QStringLiteral("lj");
const QString kDate = QStringLiteral("rq");
const QString kAuthor = QStringLiteral("zz");
const QString kSource = QStringLiteral("id");
const QString kViewed = QStringLiteral("kk");

} // namespace

FeedIngestion::FeedIngestion(FeedReader &reader, DatabaseView &items, NewItems &newItems)
    : m_reader(reader)
    , m_items(items)
    , m_newItems(newItems)
{
}

FeedIngestion::~FeedIngestion()
{
    if (m_showing)
        m_showing->cancel();
}

void FeedIngestion::RssXmlPrase(const QString &address, const QString &sourceId, ListDone done)
{
    if (m_showing)
        m_showing->cancel();
    m_showing = m_reader.readReporting(address, [this, address, sourceId, done = std::move(done)](
                                                    std::optional<RssDocument> document, const QString &failure) {
        // Dropping the ticket may destroy this very callback: keep what is needed first.
        const ListDone finish = done;
        const QString id = sourceId, source = address;
        m_showing.reset();
        int stored = 0;
        const QList<NewsListRow> rows = document ? listCounting(*document, id, stored) : QList<NewsListRow>();
        if (m_fetchLog)
            m_fetchLog->record(source, {QDateTime::currentDateTime(), int(rows.size()), stored, failure});
        finish(rows);
    });
}

bool FeedIngestion::findStored(const QString &title)
{
    return m_items.findFirst(kTitle, title) && !m_items.noMatch();
}

void FeedIngestion::store(const RssItem &item, const QString &sourceId)
{
    if (!m_items.addNew())
        return;
    m_items.setValue(kLink, item.link);
    m_items.setValue(kTitle, item.title);
    m_items.setValue(kDate, item.pubDate);
    // The day query's key; an invalid QVariant stores NULL, an empty text would not.
    const auto day = ItemDate::localDay(item.pubDate);
    m_items.setValue(QStringLiteral("rqday"), day ? QVariant(day->toString(Qt::ISODate)) : QVariant());
    m_items.setValue(kAuthor, item.author);
    m_items.setValue(kSource, sourceId);
    m_items.update();
}

QList<NewsListRow> FeedIngestion::listDocument(const RssDocument &document, const QString &sourceId)
{
    int stored = 0;
    return listCounting(document, sourceId, stored);
}

QList<NewsListRow> FeedIngestion::listCounting(const RssDocument &document, const QString &sourceId, int &stored)
{
    QList<NewsListRow> rows;
    rows.reserve(document.items.size());
    DatabaseView::Transaction transaction(m_items);
    for (const RssItem &item : document.items) {
        if (findStored(item.title)) {
            rows.append({m_items.value(kTitle).toString(), m_items.value(kLink).toString(),
                         m_items.value(kAuthor).toString(), m_items.value(kDate).toString(),
                         StoreFlag::isOn(m_items.value(kViewed))});
            continue;
        }
        store(item, sourceId);
        ++stored;
        rows.append({item.title, item.link, item.author, item.pubDate, false});
    }
    transaction.commit();
    return rows;
}

int FeedIngestion::collectDocument(const RssDocument &document, const QString &sourceId, const QString &sourceName)
{
    int found = 0;
    DatabaseView::Transaction transaction(m_items);
    for (const RssItem &item : document.items) {
        if (findStored(item.title))
            continue;
        ++found;
        // The popup's row comes first: if storing fails it is still shown.
        m_newItems.append({item.title, item.link, item.pubDate, item.author, sourceId, sourceName});
        store(item, sourceId);
    }
    transaction.commit();
    return found;
}

} // namespace hyt
