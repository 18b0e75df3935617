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

namespace {

QString failureText(const FetchResult &result)
{
    switch (result.failure) {
    case FetchResult::Failure::TimedOut:
        return QStringLiteral("超时(30秒)");
    case FetchResult::Failure::HttpStatus:
        return QStringLiteral("服务器错误 %1").arg(result.httpStatus);
    case FetchResult::Failure::TooLarge:
        return QStringLiteral("文件过大");
    case FetchResult::Failure::BadAddress:
        return QStringLiteral("地址无效");
    case FetchResult::Failure::NoFile:
        return QStringLiteral("文件不存在");
    case FetchResult::Failure::Unreadable:
        return QStringLiteral("无法读取文件");
    case FetchResult::Failure::None:
    case FetchResult::Failure::Unreachable:
    case FetchResult::Failure::HeldBack:
        break;
    }
    return QStringLiteral("无法连接");
}

} // namespace

std::shared_ptr<FetchTicket> FeedReader::readForPass(const QString &address, PassDone done)
{
    return m_fetcher.fetchForPass(KeywordFeed::requestAddress(address), [done = std::move(done)](const FetchResult &result) {
        FeedRead read;
        if (result.ok && result.notModified) {
            read.unchanged = true;
        } else if (result.ok) {
            read.document = readBytes(result.body, result.httpCharset);
            if (!read.document)
                read.failure = QStringLiteral("不是RSS/Atom文档");
        } else {
            read.heldBack = result.failure == FetchResult::Failure::HeldBack;
            read.failure = failureText(result);
        }
        done(std::move(read));
    });
}

std::optional<RssDocument> FeedReader::readBytes(const QByteArray &bytes, const QByteArray &httpCharset)
{
    return RssParser::parse(FeedDecoder::decode(bytes, httpCharset));
}

} // namespace hyt
