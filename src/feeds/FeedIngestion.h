#pragma once

#include "feeds/CollectingPass.h"
#include "feeds/NewsListRow.h"
#include "feeds/RssDocument.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hyt {

class DatabaseView;
class FeedReader;
class FetchTicket;
class SourceFetchLog;

// Stores the items of a source's document that are not stored yet (see
// DocumentStore), on the reader's worker thread, over a connection of its own
// to the file of `items`, the main window's view on the items table. Callers and
// callbacks stay on the thread that owns the windows; what they get are
// finished results.
class FeedIngestion {
public:
    using ListDone = std::function<void(const QList<NewsListRow> &)>;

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

    // The update cycle's part: a pass over `sources` that stores their new
    // items and appends them to NewItems, strictly in the order given.
    std::unique_ptr<CollectingPass> collect(std::vector<CollectingPass::Source> sources, CollectingPass::Done done);

private:
    QString databasePath() const;

    FeedReader &m_reader;
    DatabaseView &m_items;
    NewItems &m_newItems;
    SourceFetchLog *m_fetchLog = nullptr;
    std::shared_ptr<FetchTicket> m_showTicket;
};

} // namespace hyt
