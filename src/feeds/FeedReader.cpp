#include "feeds/FeedReader.h"

#include "feeds/FeedDecoder.h"
#include "feeds/KeywordFeed.h"
#include "feeds/FeedsLog.h"
#include "feeds/RssParser.h"
#include "feeds/SourceFetchLog.h"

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

QString FeedReader::requestAddress(const QString &address)
{
    return KeywordFeed::requestAddress(address);
}

std::shared_ptr<FetchTicket> FeedReader::fetch(const QString &request, Fetcher::Done done)
{
    return m_fetcher.fetch(request, [alive = m_alive, done = std::move(done)](const FetchResult &result) {
        if (!alive.cancelled())
            done(result);
    });
}

std::optional<RssDocument> FeedReader::readResult(const Parse &parse, const QString &request, const FetchResult &result,
                                                  QString &failure)
{
    if (!result.ok) {
        qCWarning(hytFeeds) << "fetch failed:" << request << result.error;
        failure = SourceFetchLog::failureOf(result);
        return std::nullopt;
    }
    QString parseError;
    std::optional<RssDocument> document = parse(result.body, result.httpCharset, &parseError);
    if (!document) {
        qCWarning(hytFeeds) << "parse failed, no RSS document:" << request << parseError;
        failure = SourceFetchLog::notAFeed();
    }
    return document;
}

std::shared_ptr<FetchTicket> FeedReader::read(const QString &address, Done done)
{
    return readReporting(address, [done = std::move(done)](std::optional<RssDocument> document, const QString &) {
        done(std::move(document));
    });
}

std::shared_ptr<FetchTicket> FeedReader::readReporting(const QString &address, Reported done)
{
    struct Outcome {
        std::optional<RssDocument> document;
        QString failure;
    };
    return read<Outcome>(
        address,
        [](std::optional<RssDocument> &document, const QString &failure) { return Outcome{std::move(document), failure}; },
        [done = std::move(done)](Outcome &outcome) { done(std::move(outcome.document), outcome.failure); });
}

std::optional<RssDocument> FeedReader::readBytes(const QByteArray &bytes, const QByteArray &httpCharset,
                                                QString *parseError)
{
    const QString text = FeedDecoder::decode(bytes, httpCharset);
    // Decoding never fails; bytes that did not fit became U+FFFD.
    if (hytFeeds().isWarningEnabled() && text.contains(QChar(0xFFFD)))
        qCWarning(hytFeeds) << "decode: bytes that do not fit" << FeedDecoder::detectEncoding(bytes, httpCharset)
                            << "became U+FFFD";
    return RssParser::parse(text, parseError);
}

} // namespace hyt
