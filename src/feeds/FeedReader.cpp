#include "feeds/FeedReader.h"

#include "feeds/FeedDecoder.h"
#include "feeds/KeywordFeed.h"
#include "feeds/FeedsLog.h"
#include "feeds/FeedParser.h"
#include "feeds/SourceFetchLog.h"

#include <QRegularExpression>
#include <QUrl>

namespace hyt {

namespace {

// What relative links in the document are relative to: its web address, or its file.
QUrl documentUrl(const QString &address)
{
    static const QRegularExpression web(QStringLiteral("^(https?|file):"), QRegularExpression::CaseInsensitiveOption);
    if (address.isEmpty())
        return {};
    if (web.match(address.trimmed()).hasMatch())
        return QUrl(address.trimmed(), QUrl::TolerantMode);
    return QUrl::fromLocalFile(address);
}

bool isFeed(const std::optional<RssDocument> &document)
{
    return document && document->format != RssDocument::Format::Unknown;
}

} // namespace

std::shared_ptr<FetchTicket> FeedReader::read(const QString &address, Done done)
{
    return readReporting(address, [done = std::move(done)](std::optional<RssDocument> document, const QString &) {
        done(std::move(document));
    });
}

std::shared_ptr<FetchTicket> FeedReader::readReporting(const QString &address, Reported done)
{
    const QString request = KeywordFeed::requestAddress(address);
    return m_fetcher.fetch(request, [request, done = std::move(done)](const FetchResult &result) {
        if (!result.ok) {
            qCWarning(hytFeeds) << "fetch failed:" << request << result.error;
            done(std::nullopt, SourceFetchLog::failureOf(result));
            return;
        }
        std::optional<RssDocument> document = readBytes(result.body, result.httpCharset, request);
        if (!isFeed(document)) {
            qCWarning(hytFeeds) << "parse failed, no RSS document:" << request;
            // A well-formed document of no feed still lists as empty, as it always did.
            done(std::move(document), SourceFetchLog::notAFeed());
            return;
        }
        done(std::move(document), QString());
    });
}

std::shared_ptr<FetchTicket> FeedReader::readForPass(const QString &address, PassDone done)
{
    const QString request = KeywordFeed::requestAddress(address);
    return m_fetcher.fetchForPass(request, [request, done = std::move(done)](const FetchResult &result) {
        FeedRead read;
        if (result.ok && result.notModified) {
            read.unchanged = true;
        } else if (result.ok) {
            read.document = readBytes(result.body, result.httpCharset, request);
            if (!isFeed(read.document)) {
                qCWarning(hytFeeds) << "parse failed, no RSS document:" << request;
                read.document.reset();
                read.failure = SourceFetchLog::notAFeed();
            }
        } else {
            read.heldBack = result.failure == FetchResult::Failure::HeldBack;
            if (!read.heldBack)
                qCWarning(hytFeeds) << "fetch failed:" << request << result.error;
            read.failure = SourceFetchLog::failureOf(result);
        }
        done(std::move(read));
    });
}

std::optional<RssDocument> FeedReader::readBytes(const QByteArray &bytes, const QByteArray &httpCharset,
                                                const QString &address)
{
    const QString text = FeedDecoder::decode(bytes, httpCharset);
    // Decoding never fails; bytes that did not fit became U+FFFD.
    if (hytFeeds().isWarningEnabled() && text.contains(QChar(0xFFFD)))
        qCWarning(hytFeeds) << "decode: bytes that do not fit" << FeedDecoder::detectEncoding(bytes, httpCharset)
                            << "became U+FFFD";
    return FeedParser::parse(text, documentUrl(address));
}

} // namespace hyt
