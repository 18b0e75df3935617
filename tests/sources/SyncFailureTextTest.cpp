/*
 * Runs one table through SyncFailureText::of, each row giving a failure kind, a detail and the
 * exact text expected back. The loop compares whole strings, so a change of punctuation or of a
 * line break in the wording fails here too.
 */
#include "sources/SyncFailureText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace hyt {
namespace {

using Kind = SyncFailure::Kind;

// Every way a call can go, in the sync window's words, with what the server or the transport said.
TEST(SyncFailureText, EveryOutcomeHasItsChineseWordsThenWhatWasSaid)
{
    // An empty detail must add no second line, as the None and TimedOut rows show.
    // UntrustedCertificate introduces its detail with 原因 instead of 详情, and the tags in the
    // Malformed row must come through unescaped.
    const struct {
        Kind kind;
        QString detail;
        QString shown;
    } cases[] = {
        {Kind::None, {}, QStringLiteral("连接成功。")},
        {Kind::Unreachable, QStringLiteral("Connection refused"),
         QStringLiteral("无法连接服务器，请检查地址和网络。\n详情：Connection refused")},
        {Kind::TimedOut, {}, QStringLiteral("服务器没有及时应答，请稍后再试。")},
        {Kind::NotThisServer, QStringLiteral("HTTP 404"),
         QStringLiteral("这个地址上不是 Tiny Tiny RSS 服务器，请检查地址（Tiny Tiny RSS 的网址，如 "
                        "https://example.com/tt-rss/）。\n详情：HTTP 404")},
        {Kind::WrongLogin, QStringLiteral("LOGIN_ERROR"), QStringLiteral("用户名或密码不对。\n详情：LOGIN_ERROR")},
        {Kind::ApiDisabled, QStringLiteral("API_DISABLED"),
         QStringLiteral("此账户不允许通过 API 访问。请在 Tiny Tiny RSS 网页上打开“偏好设置”，在“通用”中勾选“启用API”，"
                        "按“保存设置”后再试。\n详情：API_DISABLED")},
        {Kind::UntrustedCertificate, QStringLiteral("自签名证书"),
         QStringLiteral("服务器的证书不受本机信任，没有连接。\n原因：自签名证书")},
        {Kind::Malformed, QStringLiteral("<b>not JSON</b>"), QStringLiteral("服务器的回答无法读懂。\n详情：<b>not JSON</b>")},
        {Kind::Refused, QStringLiteral("INCORRECT_USAGE"), QStringLiteral("服务器拒绝了请求。\n详情：INCORRECT_USAGE")},
    };
    // EXPECT_EQ lets the later rows run after a mismatch, and the printed number tells which kind
    // failed.
    for (const auto &c : cases)
        EXPECT_EQ(SyncFailureText::of({c.kind, c.detail}), c.shown) << int(c.kind);
}

} // namespace
} // namespace hyt
