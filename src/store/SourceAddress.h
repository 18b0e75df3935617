#pragma once

#include <QString>

namespace hyt {

// A feed address as the user types it or a subscription list gives it, made
// into the address the reader stores and fetches; and when two addresses are
// the same source. Pure text work: nothing is fetched or looked up.
//
// normalised():
// - Blanks around the text go, Unicode ones (the ideographic space) too.
// - "feed:" links become the address they stand for (ofFeedLink()).
// - Text without a scheme gets "http://" in front ("news.example/rss",
//   "host:8080/rss": a port is no scheme), except a plain local file path
//   ("/x", "\\server\x", "C:\x", "C:/x", "C:x"), which the fetcher reads as
//   it is. "//host/x" is written as web pages write an address without its
//   scheme, and gets "http:". Whoever can fetch tries httpsForm() first.
// - Nothing else changes: no case, no percent-encoding, no path clean-up.
//
// sameSource(): equal when scheme and host are equal without regard to
// letter case and everything else (user, port, path, query, fragment) is
// equal exactly. Text without a scheme and host compares exactly.
class SourceAddress {
public:
    static QString normalised(const QString &typed);
    // The one rule for "feed:" links (letter case of "feed" ignored), blanks
    // around the text gone: "feed://host/x" becomes "http://host/x";
    // "feed:http://…", "feed:https://…" and "feed://https://…" lose their
    // "feed:" or "feed://"; a link that wraps a feed: link is unwrapped to its
    // end ("feed:feed://host/x" is "http://host/x"); "feed:host/x" becomes the
    // bare "host/x", which has no scheme yet. Other text is only trimmed.
    static QString ofFeedLink(const QString &typed);
    // When normalised() gave the text its "http://", the same address with
    // "https://" instead; otherwise nothing.
    static QString httpsForm(const QString &typed);

    // http or https (any letter case) with a host: what a subscription list
    // may add.
    static bool isWeb(const QString &address);

    static bool sameSource(const QString &a, const QString &b) { return key(a) == key(b); }
    // The text sameSource() compares: scheme and host folded, the rest as is.
    static QString key(const QString &address);
};

} // namespace hyt
