#pragma once

#include "feeds/FeedWorker.h"
#include "feeds/NewsListRow.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace hyt {

class FeedReader;
class FetchTicket;
class NewItems;
class SourceFetchLog;
struct RssDocument;
struct SourceFetchResult;

// Reads sources and stores their new items (see DocumentStore) on the
// reader's worker thread, over a connection of its own to the database file.
// Callers and callbacks stay on the thread that owns the windows; what they
// get are finished results.
class FeedIngestion {
public:
    using ListDone = std::function<void(const QList<NewsListRow> &)>;
    // What the source's fetch brought: items read, new items, why it failed.
    using CollectDone = std::function<void(const SourceFetchResult &fetched)>;

    FeedIngestion(FeedReader &reader, const QString &databasePath, NewItems &newItems);
    ~FeedIngestion();
    FeedIngestion(const FeedIngestion &) = delete;
    FeedIngestion &operator=(const FeedIngestion &) = delete;

    // Shows one source: reads it, stores what is new, and hands over the list
    // rows in document order (empty when nothing could be read). A newer call
    // supersedes an unfinished one, whose callback is then never called.
    void RssXmlPrase(const QString &address, const QString &sourceId, ListDone done);

    // Background variant: stores what is new and appends it to NewItems.
    // Sources are read at once but stored strictly in the order of the calls,
    // one document at a time; `done` comes in that order too, after the
    // document's rows are in NewItems.
    void RssXmlPrasekk(const QString &address, const QString &sourceId, const QString &sourceName,
                       CollectDone done = {});
    // Drops every unfinished background read; their callbacks never come.
    void cancelCollecting();

    // Where showing a source records its fetch; none when null.
    void setFetchLog(SourceFetchLog *log) { m_fetchLog = log; }

private:
    struct Collect;

    void storeReady();

    FeedReader &m_reader;
    QString m_databasePath;
    NewItems &m_newItems;
    SourceFetchLog *m_fetchLog = nullptr;
    std::shared_ptr<FetchTicket> m_showTicket;
    FeedWorker::Client m_collecting;
    std::map<quint64, Collect> m_waiting;   // in the order of the calls
    quint64 m_lastKey = 0;
};

} // namespace hyt
