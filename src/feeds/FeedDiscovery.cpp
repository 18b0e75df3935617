#include "feeds/FeedDiscovery.h"

#include "feeds/FeedReader.h"

#include <utility>

namespace hyt {

namespace {

// Follows the load under way: the page's, then its feed's.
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

} // namespace

std::shared_ptr<FetchTicket> FeedDiscovery::find(FeedReader &reader, const QString &address, Done done, Choose choose)
{
    auto ticket = std::make_shared<DiscoveryTicket>();
    // The ticket is the caller's to keep; the loads only look at it.
    std::weak_ptr<DiscoveryTicket> weak = ticket;
    ticket->current = reader.readOrScan(
        address, [&reader, address, weak, done = std::move(done), choose = std::move(choose)](
                     std::optional<RssDocument> document, const FetchFailure &failure, const QList<FeedLink> &feeds) {
            const std::shared_ptr<DiscoveryTicket> ticket = weak.lock();
            if (!ticket || ticket->cancelled)
                return;
            if (feeds.isEmpty()) {
                done({address, std::move(document), failure});
                return;
            }
            const std::optional<qsizetype> chosen = feeds.size() == 1 || !choose ? 0 : choose(feeds);
            if (ticket->cancelled)
                return;
            if (!chosen || *chosen < 0 || *chosen >= feeds.size()) {
                Found none;
                none.address = address;
                none.declined = true;
                done(std::move(none));
                return;
            }
            const QString feed = feeds.at(*chosen).address;
            ticket->current = reader.readReporting(
                feed, [feed, done](std::optional<RssDocument> document, const FetchFailure &failure) {
                    done({feed, std::move(document), failure});
                });
        });
    return ticket;
}

} // namespace hyt
