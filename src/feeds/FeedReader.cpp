#include "feeds/FeedReader.h"

#include "feeds/FeedDecoder.h"
#include "feeds/KeywordFeed.h"
#include "feeds/RssParser.h"

namespace hyt {

FeedReader::FeedReader(Fetcher &fetcher, Parse parse)
    : m_fetcher(fetcher)
    , m_parse(std::move(parse))
{
}

FeedReader::~FeedReader()
{
    // Loads still under way may answer later; they find the reader gone.
    m_alive.cancel();
}

void FeedReader::Ticket::cancel()
{
    client.cancel();
    if (fetch)
        fetch->cancel();
}

std::shared_ptr<FetchTicket> FeedReader::fetch(const QString &address, Fetcher::Done done)
{
    return m_fetcher.fetch(KeywordFeed::requestAddress(address), [alive = m_alive, done = std::move(done)](const FetchResult &result) {
        if (!alive.cancelled())
            done(result);
    });
}

std::shared_ptr<FetchTicket> FeedReader::read(const QString &address, Done done)
{
    return read<std::optional<RssDocument>>(
        address, [](std::optional<RssDocument> &document) { return std::move(document); },
        [done = std::move(done)](std::optional<RssDocument> &document) { done(std::move(document)); });
}

std::optional<RssDocument> FeedReader::readBytes(const QByteArray &bytes, const QByteArray &httpCharset)
{
    return RssParser::parse(FeedDecoder::decode(bytes, httpCharset));
}

} // namespace hyt
