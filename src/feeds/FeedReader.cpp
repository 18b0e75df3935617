#include "feeds/FeedReader.h"

#include "feeds/FeedDecoder.h"
#include "feeds/KeywordFeed.h"
#include "feeds/RssParser.h"

namespace hyt {

std::shared_ptr<FetchTicket> FeedReader::read(const QString &address, Done done)
{
    return m_fetcher.fetch(KeywordFeed::requestAddress(address), [done = std::move(done)](const FetchResult &result) {
        if (!result.ok) {
            done(std::nullopt);
            return;
        }
        done(readBytes(result.body, result.httpCharset));
    });
}

std::optional<RssDocument> FeedReader::readBytes(const QByteArray &bytes, const QByteArray &httpCharset)
{
    return RssParser::parse(FeedDecoder::decode(bytes, httpCharset));
}

} // namespace hyt
