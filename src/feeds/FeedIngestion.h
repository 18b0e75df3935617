#pragma once

#include "feeds/NewsListRow.h"
#include "feeds/RssDocument.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace hyt {

class DatabaseView;
class FeedReader;
class FetchTicket;
class NewItems;
class SourceFetchLog;

// Stores the items of a source's document that are not stored yet. An item is
// known when any stored item, from any source, has its title (letter case
// ignored). `items` is the main window's view on table newrss; each document
// is stored in one transaction.
class FeedIngestion {
public:
    using ListDone = std::function<void(const QList<NewsListRow> &)>;

    FeedIngestion(FeedReader &reader, DatabaseView &items, NewItems &newItems);
    ~FeedIngestion();

    // Shows one source: reads it, stores what is new, and hands over the list
    // rows in document order (empty when nothing could be read). A newer call
    // supersedes an unfinished one, whose callback is then never called.
    void RssXmlPrase(const QString &address, const QString &sourceId, ListDone done);

    // Where showing a source records its fetch; none when null.
    void setFetchLog(SourceFetchLog *log) { m_fetchLog = log; }

    // The same on a document already read.
    QList<NewsListRow> listDocument(const RssDocument &document, const QString &sourceId);
    // The update cycle's part, on a document its pass has read: stores what is
    // new and appends it to NewItems. Returns how many new items the document held.
    int collectDocument(const RssDocument &document, const QString &sourceId, const QString &sourceName);

private:
    QList<NewsListRow> listCounting(const RssDocument &document, const QString &sourceId, int &stored);
    bool findStored(const QString &title);
    void store(const RssItem &item, const QString &sourceId);

    FeedReader &m_reader;
    DatabaseView &m_items;
    NewItems &m_newItems;
    SourceFetchLog *m_fetchLog = nullptr;
    std::shared_ptr<FetchTicket> m_showing;
};

} // namespace hyt
