#pragma once

#include "feeds/FeedRead.h"
#include "feeds/FeedWorker.h"
#include "feeds/NewItems.h"
#include "platform/CancelToken.h"
#include "platform/TimeSlicer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace hyt {

class FeedReader;
class FetchTicket;

// One update pass's reading and storing. Each source's document is parsed on
// the reader's parse pool, several at once, and its new items stored on the
// reader's worker, strictly in the order of the sources: a document parsed
// early waits on the worker for those before it, so home hears of each source
// once, when it is stored. The documents ready in order when the worker gets
// to storing go in one slice, one transaction, of at most kSliceDocuments
// documents and kSliceTime: a kill loses at most the slice in flight and never
// part of a source. A slice that another program's lock holds up is tried
// again a few times; past that, it and the rest of the pass are left for the
// next pass. Once the last source is stored, the worker moves the file's
// write-ahead log into it (DatabaseView::checkpointLog()).
//
// Contract:
// - `load(i)` sets out source i's load; call it once per index, from home.
// - `done` comes on the home thread, from its event loop, once per source and
//   in index order, after the source's new items are appended to NewItems. It
//   may destroy the pass; nothing more is called after that. Many sources
//   stored at once are told a few milliseconds' worth per turn of the loop.
// - Destroying the pass drops what is not stored yet: loads under way and
//   documents being parsed or waiting on the worker are never stored and no
//   `done` comes. A slice already being stored on the worker finishes.
class CollectingPass {
public:
    struct Source {
        QString address;
        QString id;
        QString name;
    };
    struct Stored {
        std::size_t index = 0;
        // How the read went; its document is gone, stored.
        FeedRead read;
        int itemsRead = 0;
        // The new items stored, and offered to NewItems.
        int found = 0;
        // Nothing stored: another program held the file's write lock through
        // every try. The next pass reads the document whole again.
        bool left = false;
    };
    using Done = std::function<void(const Stored &)>;

    // What one slice takes at most.
    static constexpr std::size_t kSliceDocuments = 100;
    static constexpr std::chrono::milliseconds kSliceTime{250};

    // `databasePath` is the file whose items table receives the items.
    CollectingPass(FeedReader &reader, const QString &databasePath, NewItems &newItems, std::vector<Source> sources,
                   Done done);
    ~CollectingPass();
    CollectingPass(const CollectingPass &) = delete;
    CollectingPass &operator=(const CollectingPass &) = delete;

    std::size_t size() const { return m_addresses.size(); }
    const QString &address(std::size_t index) const { return m_addresses[index]; }
    void load(std::size_t index);

private:
    struct Order;
    struct Finished {
        Stored stored;
        QList<NewItems::Row> rows;
    };

    static void postStore(const std::shared_ptr<Order> &order, FeedWorker &worker, const CancelToken &alive,
                          CollectingPass *pass);
    static void postCheckpoint(const std::shared_ptr<Order> &order, FeedWorker &worker);
    void deliver(QList<Finished> &finished);
    // Tells home of one stored source; true while more wait.
    bool tellOne();

    FeedReader &m_reader;
    NewItems &m_newItems;
    Done m_done;
    std::vector<QString> m_addresses;
    std::shared_ptr<Order> m_order;
    std::vector<std::shared_ptr<FetchTicket>> m_tickets;
    // Stored, in order, and not told yet.
    std::deque<Finished> m_untold;
    TimeSlicer m_telling;
    CancelToken m_alive;
};

} // namespace hyt
