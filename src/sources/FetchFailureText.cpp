/*
 * Turns a FetchFailure into the short Chinese phrase that tells the user why a read failed. One
 * switch on the failure's kind picks the wording; some kinds add a detail, such as the HTTP
 * status, and a refused certificate is first looked up in a table of reasons. Nothing is kept
 * between calls, so the result depends on the failure and on program constants alone.
 */
#include "sources/FetchFailureText.h"

#include "feeds/FeedFormats.h"
#include "platform/NetworkFetcher.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace hyt {

namespace {

// Qt's reasons for refusing a certificate, in the words a reader understands.
// Reasons not listed here get no words of their own.
constexpr std::pair<QSslError::SslError, const char16_t *> kCertificateReasons[] = {
    {QSslError::SelfSignedCertificate, u"自签名证书"},
    {QSslError::SelfSignedCertificateInChain, u"证书链中有自签名证书"},
    {QSslError::CertificateExpired, u"证书已过期"},
    {QSslError::CertificateNotYetValid, u"证书尚未生效"},
    {QSslError::HostNameMismatch, u"证书与网站地址不符"},
    {QSslError::CertificateRevoked, u"证书已被吊销"},
    {QSslError::CertificateUntrusted, u"证书不受信任"},
    {QSslError::CertificateRejected, u"证书被拒绝"},
    {QSslError::CertificateSignatureFailed, u"证书签名无效"},
    {QSslError::UnableToGetLocalIssuerCertificate, u"找不到签发者证书"},
    {QSslError::UnableToGetIssuerCertificate, u"找不到签发者证书"},
    {QSslError::UnableToVerifyFirstCertificate, u"无法验证证书"},
    {QSslError::InvalidCaCertificate, u"签发者证书无效"},
    {QSslError::CertificateBlacklisted, u"证书已被禁用"},
};

QString certificateText(QSslError::SslError reason)
{
    const auto found = std::find_if(std::begin(kCertificateReasons), std::end(kCertificateReasons),
                                    [reason](const auto &entry) { return entry.first == reason; });
    // A reason that is not in the table still gets the general phrase, without colon or detail.
    // The check must come before found->second is read, because end() points past the last entry.
    if (found == std::end(kCertificateReasons))
        return QStringLiteral("证书无效");
    return QStringLiteral("证书无效：") + QString::fromUtf16(found->second);
}

} // namespace

QString FetchFailureText::of(const FetchFailure &failure)
{
    using Kind = FetchFailure::Kind;
    // Every kind, so that a new one cannot go without words.
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::TimedOut:
        // The number is taken from the fetcher's own limit, so the text follows that constant: a
        // count of 30 reads 超时(30秒).
        return QStringLiteral("超时(%1秒)").arg(NetworkFetcher::kTimeout.count());
    case Kind::TooLarge:
        return QStringLiteral("文件过大");
    case Kind::HttpStatus:
        return QStringLiteral("服务器错误 %1").arg(failure.httpStatus);
    case Kind::BadAddress:
        return QStringLiteral("地址无效");
    case Kind::NoFile:
        return QStringLiteral("文件不存在");
    case Kind::Unreadable:
        return QStringLiteral("无法读取文件");
    case Kind::NotAFeed:
        return QStringLiteral("不是%1文档").arg(FeedFormats::familyNames());
    case Kind::BadCertificate:
        return certificateText(failure.certificateError);
    case Kind::Unreachable:
    case Kind::HeldBack:
        break;
    }
    // Unreachable and HeldBack leave the switch to share this wording.
    return QStringLiteral("无法连接");
}

} // namespace hyt
