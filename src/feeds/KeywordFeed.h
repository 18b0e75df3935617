#pragma once

#include <QString>

namespace hyt {

// Addresses of keyword sources: a news-search service's RSS query for a word.
class KeywordFeed {
public:
    // endpoint + "?word=" + ("title" when titleOnly) + keyword as typed +
    // "&tn=newsrss&sr=0&cl=2&rn=20&ct=0".
    static QString address(const QString &endpoint, const QString &keyword, bool titleOnly);

    // The address to request for a stored address: in a keyword address the
    // keyword is percent-encoded as UTF-8 (characters outside ASCII, blanks,
    // '&', '#', '+', '%' and the like), so the request carries the whole word.
    // Any other address comes back unchanged.
    static QString requestAddress(const QString &storedAddress);
};

} // namespace hyt
