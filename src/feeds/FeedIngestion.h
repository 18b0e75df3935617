#pragma once

#include "feeds/FeedWorker.h"
#include "feeds/NewsListRow.h"
#include "feeds/RssDocument.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace hyt {

class DatabaseView;
class FeedReader;
class FetchTicket;
class NewItems;
class SourceFetchLog;

// Stores the items of a source's document that are not stored yet (see
// DocumentStore), on the reader's worker thread, over a connection of its own
// to the file of `items`, the main window's view on table newrss. Callers and
// callbacks stay on the thread that owns the windows; what they get are
// finished results.
class FeedIngestion {
public:
    using ListDone = std::function<void(const QList<NewsListRow> &)>;
    using CollectDone = std::function<void(int found)>;

    FeedIngestion(FeedReader &reader, DatabaseView &items, NewItems &newItems);
    ~FeedIngestion();
    FeedIngestion(const FeedIngestion &) = delete;
    FeedIngestion &operator=(const FeedIngestion &) = delete;

    // Shows one source: reads it, stores what is new, and hands over the list
    // rows in document order (empty when nothing could be read). A newer call
    // supersedes an unfinished one, whose callback is then never called.
    void RssXmlPrase(const QString &address, const QString &sourceId, ListDone done);

    // Where showing a source records its fetch; none when null.
    void setFetchLog(SourceFetchLog *log) { m_fetchLog = log; }

    // The update cycle's part, on a document its pass has read (nothing when
    // it could not be read): stores what is new and appends it to NewItems.
    // Documents are stored one at a time in the order of the calls; `done`
    // comes in that order too, after the rows are in NewItems, with how many
    // new items the document held.
    void collectDocument(std::optional<RssDocument> document, const QString &sourceId, const QString &sourceName,
                         CollectDone done);
    // Drops every document not stored yet; their callbacks never come.
    void cancelCollecting();

private:
    QString databasePath() const;

    FeedReader &m_reader;
    DatabaseView &m_items;
    NewItems &m_newItems;
    SourceFetchLog *m_fetchLog = nullptr;
    std::shared_ptr<FetchTicket> m_showTicket;
    FeedWorker::Client m_collecting;
};

} // namespace hyt
