#include "sources/FetchFailureText.h"

namespace hyt {

QString FetchFailureText::of(const FetchFailure &failure)
{
    using Kind = FetchFailure::Kind;
    // Every kind, so that a new one cannot go without words.
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::TimedOut:
        return QStringLiteral("超时(30秒)");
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
        return QStringLiteral("不是RSS/Atom文档");
    case Kind::Unreachable:
    case Kind::HeldBack:
        break;
    }
    return QStringLiteral("无法连接");
}

} // namespace hyt
