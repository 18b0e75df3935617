#pragma once

#include "feeds/RssDocument.h"
#include "platform/FetchFailure.h"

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
    // Why nothing was read; none when it was read or unchanged.
    FetchFailure failure;
};

} // namespace hyt
