#pragma once

#include "feeds/FeedRead.h"
#include "feeds/RssDocument.h"
#include "platform/Fetcher.h"

#include <functional>
#include <memory>
#include <optional>

namespace hyt {

// Fetch, decode and parse in one step. The callback receives std::nullopt when
// nothing could be read (load failed, or the document is not well-formed): the
// "not finished" ready state.
class FeedReader {
public:
    using Done = std::function<void(std::optional<RssDocument>)>;
    // The same, with why nothing could be read (a SourceFetchLog text; empty
    // when a document was read).
    using Reported = std::function<void(std::optional<RssDocument>, const QString &failure)>;
    using PassDone = std::function<void(FeedRead)>;

    explicit FeedReader(Fetcher &fetcher) : m_fetcher(fetcher) {}

    std::shared_ptr<FetchTicket> read(const QString &address, Done done);
    std::shared_ptr<FetchTicket> readReporting(const QString &address, Reported done);
    // The update passes' read: a polite load (Fetcher::fetchForPass), told apart
    // from failures when the document is unchanged or the source was held back.
    std::shared_ptr<FetchTicket> readForPass(const QString &address, PassDone done);

    // Any format FeedParser knows; relative Atom links resolve against `address`.
    static std::optional<RssDocument> readBytes(const QByteArray &bytes, const QByteArray &httpCharset = {},
                                                const QString &address = {});

private:
    Fetcher &m_fetcher;
};

} // namespace hyt
