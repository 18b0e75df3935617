/*
 * Takes an address through fetch, parse and delivery, with one entry for each purpose. The fetch
 * starts on the caller's thread; readResult then judges and parses what came on a worker or pool
 * thread, and passRead wraps it for passes. Both are static and get the parser as an argument.
 * Late answers are stopped twice: m_alive covers the whole reader, a ticket's token a single read.
 */
#include "feeds/FeedReader.h"

#include "feeds/FeedDecoder.h"
#include "feeds/KeywordFeed.h"
#include "feeds/FeedsLog.h"
#include "feeds/FeedParser.h"
#include "feeds/PageFeedLinks.h"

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

} // namespace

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
    // The token stops what cancelling the fetch cannot reach: a parse or job still waiting, or a
    // result on its way home.
    token.cancel();
    if (fetch)
        fetch->cancel();
}

QString FeedReader::requestAddress(const QString &address)
{
    // Loads and forgetDocument both come through here, so the fetcher is told to forget the same
    // address it was asked to load.
    return KeywordFeed::requestAddress(address);
}

std::shared_ptr<FetchTicket> FeedReader::fetch(const QString &request, bool forPass, Fetcher::Done done)
{
    // The callbacks built in load and readForPass hold a bare `this`. This copy of m_alive
    // outlives the reader and is checked before they run.
    Fetcher::Done answered = [alive = m_alive, done = std::move(done)](const FetchResult &result) {
        if (!alive.cancelled())
            done(result);
    };
    return forPass ? m_fetcher.fetchForPass(request, std::move(answered)) : m_fetcher.fetch(request, std::move(answered));
}

std::optional<RssDocument> FeedReader::readResult(const Parse &parse, const QString &request, const FetchResult &result,
                                                  FetchFailure &failure)
{
    if (!result.ok) {
        failure = result.failure;
        // A fetcher that gives no reason could not get through.
        if (!failure.failed())
            failure.kind = FetchFailure::Kind::Unreachable;
        qCWarning(hytFeeds) << "fetch failed:" << request << failure.kind << result.error;
        return std::nullopt;
    }
    QString parseError;
    std::optional<RssDocument> document = parse(result.body, result.httpCharset, request, &parseError);
    if (!document) {
        qCWarning(hytFeeds) << "parse failed, no RSS document:" << request << parseError;
        failure = {.kind = FetchFailure::Kind::NotAFeed};
    } else if (document->format == RssDocument::Format::Unknown) {
        qCWarning(hytFeeds) << "no RSS or Atom document:" << request;
        // wellFormed tells this case from text that did not parse. The document is returned along
        // with the failure, so a returned document alone does not mean a feed was read.
        failure = {.kind = FetchFailure::Kind::NotAFeed, .wellFormed = true};
    }
    return document;
}

FeedRead FeedReader::passRead(const Parse &parse, const QString &request, const FetchResult &result)
{
    FeedRead read;
    // An unchanged answer is ok as well, so it must be caught before readResult would parse its
    // body as a document.
    if (result.ok && result.notModified) {
        read.unchanged = true;
        return read;
    }
    // Handled apart from readResult, which would log it as a failed fetch.
    if (!result.ok && result.failure.kind == FetchFailure::Kind::HeldBack) {
        read.heldBack = true;
        read.failure = result.failure;
        return read;
    }
    read.document = readResult(parse, request, result, read.failure);
    // Nothing of a document that is no feed is stored.
    if (read.failure.failed())
        read.document.reset();
    return read;
}

std::shared_ptr<FetchTicket> FeedReader::readToAdd(const QString &address, std::function<void(Added)> done)
{
    return load<Added>(
        m_addWorker, address, false,
        [](const Parse &parse, const QString &request, const FetchResult &result) {
            Added added;
            added.document = readResult(parse, request, result, added.failure);
            // Covers both outcomes of a web page: markup that does not parse as a feed, and
            // well-formed markup that holds none. The raw bytes are scanned again, with relative
            // links based on result.url or, when that is empty, on the requested address.
            if (added.failure.kind == FetchFailure::Kind::NotAFeed)
                added.feeds = PageFeedLinks::find(result.body, result.url.isEmpty() ? documentUrl(request) : result.url,
                                                  result.httpCharset);
            return added;
        },
        [done = std::move(done)](Added &added) { done(std::move(added)); });
}

std::shared_ptr<FetchTicket> FeedReader::readPromotions(const QString &address,
                                                        std::function<void(std::optional<RssDocument>)> done)
{
    return load<std::optional<RssDocument>>(
        m_worker, address, false,
        [](const Parse &parse, const QString &request, const FetchResult &result) {
            // The reason goes no further than the log. A well-formed document that is no feed
            // still reaches done, marked Format::Unknown.
            FetchFailure failure;
            return readResult(parse, request, result, failure);
        },
        [done = std::move(done)](std::optional<RssDocument> &document) { done(std::move(document)); });
}

std::optional<RssDocument> FeedReader::readBytes(const QByteArray &bytes, const QByteArray &httpCharset,
                                                const QString &address, QString *parseError)
{
    const QString text = FeedDecoder::decode(bytes, httpCharset);
    // Decoding never fails; bytes that did not fit became U+FFFD.
    if (hytFeeds().isWarningEnabled() && text.contains(QChar(0xFFFD)))
        qCWarning(hytFeeds) << "decode: bytes that do not fit" << FeedDecoder::detectEncoding(bytes, httpCharset)
                            << "became U+FFFD";
    return FeedParser::parse(text, documentUrl(address), parseError);
}

} // namespace hyt
