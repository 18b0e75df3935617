/*
 * Turns the outcome of a server call into the Chinese sentence shown to the user. The failure's
 * kind picks a fixed sentence, and detail text, if there is any, follows on a line of its own.
 */
#include "sources/SyncFailureText.h"

namespace hyt {

namespace {

QString words(SyncFailure::Kind kind)
{
    using Kind = SyncFailure::Kind;
    // Every kind, so that a new one cannot go without words.
    switch (kind) {
    case Kind::None:
        return QStringLiteral("连接成功。");
    case Kind::Unreachable:
        return QStringLiteral("无法连接服务器，请检查地址和网络。");
    case Kind::TimedOut:
        return QStringLiteral("服务器没有及时应答，请稍后再试。");
    case Kind::NotThisServer:
        return QStringLiteral("这个地址上不是 Tiny Tiny RSS 服务器，请检查地址（Tiny Tiny RSS 的网址，如 https://example.com/tt-rss/）。");
    case Kind::WrongLogin:
        return QStringLiteral("用户名或密码不对。");
    case Kind::ApiDisabled:
        return QStringLiteral("此账户不允许通过 API 访问。请在 Tiny Tiny RSS 网页上打开“偏好设置”，"
                              "在“通用”中勾选“启用API”，按“保存设置”后再试。");
    case Kind::UntrustedCertificate:
        return QStringLiteral("服务器的证书不受本机信任，没有连接。");
    case Kind::Malformed:
        return QStringLiteral("服务器的回答无法读懂。");
    case Kind::Refused:
        return QStringLiteral("服务器拒绝了请求。");
    }
    // Reached only for a value outside the kinds above; without a default case a compiler can warn
    // about an enumerator left out.
    return QStringLiteral("同步失败。");
}

} // namespace

QString SyncFailureText::of(const SyncFailure &failure)
{
    const QString text = words(failure.kind);
    if (failure.detail.isEmpty())
        return text;
    // A certificate's detail is introduced as the cause, other details as such: TimedOut with
    // detail "x" gives the timeout sentence, a line break, then 详情：x.
    const QString lead = failure.kind == SyncFailure::Kind::UntrustedCertificate ? QStringLiteral("原因：")
                                                                                 : QStringLiteral("详情：");
    return text + u'\n' + lead + failure.detail;
}

} // namespace hyt
