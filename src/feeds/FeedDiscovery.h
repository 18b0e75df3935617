#pragma once

#include "feeds/FeedLink.h"
#include "feeds/RssDocument.h"
#include "platform/FetchFailure.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace hyt {

class FeedReader;
class FetchTicket;

// Reads the feed at an address a person gave, which may be a web page's
// instead: a page that names feeds in its head stands for its feed (the one
// chosen when it names several), read in its place. Only the page itself is
// scanned; a feed that turns out to be a page again is not followed further.
//
// An address may come in forms to try in turn (https, then http, for one typed
// without a scheme): the next is read only when no server answered the one
// before (no connection, a refused TLS handshake or certificate, no answer in
// time). An answer of any kind, an error status too, ends the trying.
class FeedDiscovery {
public:
    struct Found {
        // Where the feed is: the form that answered (else the last tried), or
        // the feed its page named.
        QString address;
        // As FeedReader::readToAdd gives them for that address.
        std::optional<RssDocument> document;
        FetchFailure failure;
        // The page named several feeds and none was chosen: nothing was read.
        bool declined = false;
    };
    // Picks one of a page's feeds (an index), or none. Called on the caller's
    // thread, only for a page of two feeds or more.
    using Choose = std::function<std::optional<qsizetype>(const QList<FeedLink> &feeds)>;
    using Done = std::function<void(Found)>;

    // Without `choose` the first feed wins. `done` comes as FeedReader's
    // callbacks do; cancelling the ticket, even while `choose` runs, means never.
    static std::shared_ptr<FetchTicket> find(FeedReader &reader, const QString &address, Done done, Choose choose = {});
    // The same for the forms of one address, tried in turn; at least one.
    static std::shared_ptr<FetchTicket> findFirst(FeedReader &reader, const QStringList &forms, Done done,
                                                  Choose choose = {});
};

} // namespace hyt
