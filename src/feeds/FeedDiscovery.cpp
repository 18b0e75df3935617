#include "feeds/FeedDiscovery.h"

#include "feeds/FeedReader.h"

#include <utility>

namespace hyt {

namespace {

// Follows the load under way: a form's, then its page's feed's.
class DiscoveryTicket final : public FetchTicket {
public:
    void cancel() override
    {
        cancelled = true;
        if (const std::shared_ptr<FetchTicket> load = std::exchange(current, nullptr))
            load->cancel();
    }

    bool cancelled = false;
    std::shared_ptr<FetchTicket> current;
};

// Nobody answered there, so another form of the address may be tried. A
// status, even one cut short, came from a server that is there.
bool unanswered(const FetchFailure &failure)
{
    using Kind = FetchFailure::Kind;
    switch (failure.kind) {
    case Kind::Unreachable:
        return failure.httpStatus == 0;
    case Kind::BadCertificate:
    case Kind::TimedOut:
        return true;
    default:
        return false;
    }
}

// Kept alive by the callback of the load under way. An owning ticket in it could close a ring:
// ticket, load, callback, Search, ticket.
struct Search {
    FeedReader &reader;
    QStringList forms;
    FeedDiscovery::Done done;
    FeedDiscovery::Choose choose;
    // The ticket is the caller's to keep; the loads only look at it.
    std::weak_ptr<DiscoveryTicket> ticket;
};

void tryForm(const std::shared_ptr<Search> &search, qsizetype index);

void pageRead(const std::shared_ptr<Search> &search, qsizetype index, std::optional<RssDocument> document,
              const FetchFailure &failure, const QList<FeedLink> &feeds)
{
    const std::shared_ptr<DiscoveryTicket> ticket = search->ticket.lock();
    if (!ticket || ticket->cancelled)
        return;
    const QString &address = search->forms.at(index);
    if (index + 1 < search->forms.size() && unanswered(failure)) {
        tryForm(search, index + 1);
        return;
    }
    if (feeds.isEmpty()) {
        search->done({address, std::move(document), failure});
        return;
    }
    const std::optional<qsizetype> chosen = feeds.size() == 1 || !search->choose ? 0 : search->choose(feeds);
    if (ticket->cancelled)
        return;
    if (!chosen || *chosen < 0 || *chosen >= feeds.size()) {
        FeedDiscovery::Found none;
        none.address = address;
        none.declined = true;
        search->done(std::move(none));
        return;
    }
    const QString feed = feeds.at(*chosen).address;
    // A feed that turns out to be a page again is not followed: its feeds go unused.
    ticket->current = search->reader.readToAdd(feed, [feed, done = search->done](FeedReader::Added added) {
        done({feed, std::move(added.document), added.failure});
    });
}

void tryForm(const std::shared_ptr<Search> &search, qsizetype index)
{
    const std::shared_ptr<DiscoveryTicket> ticket = search->ticket.lock();
    ticket->current = search->reader.readToAdd(search->forms.at(index), [search, index](FeedReader::Added added) {
        pageRead(search, index, std::move(added.document), added.failure, added.feeds);
    });
}

} // namespace

std::shared_ptr<FetchTicket> FeedDiscovery::find(FeedReader &reader, const QString &address, Done done, Choose choose)
{
    return findFirst(reader, QStringList{address}, std::move(done), std::move(choose));
}

std::shared_ptr<FetchTicket> FeedDiscovery::findFirst(FeedReader &reader, const QStringList &forms, Done done,
                                                      Choose choose)
{
    auto ticket = std::make_shared<DiscoveryTicket>();
    tryForm(std::make_shared<Search>(Search{reader, forms, std::move(done), std::move(choose), ticket}), 0);
    return ticket;
}

} // namespace hyt
