#pragma once

#include "feeds/RssDocument.h"

#include <QString>

#include <optional>

namespace hyt {

// How a pass's read of one source went.
struct FeedRead {
    // The document, when one was read.
    std::optional<RssDocument> document;
    // The server said the document has not changed since the last pass read it.
    bool unchanged = false;
    // Not fetched at all: the server asked to be left alone for now.
    bool heldBack = false;
    // Why nothing was read, in plain Chinese for the user ("无法连接", "超时(30秒)",
    // "不是RSS/Atom文档", "服务器错误 500", "文件过大"); empty when it was read or unchanged.
    QString failure;
};

} // namespace hyt
