/*
 * Holds the namespace names that tell feed formats and their elements apart. They are identifiers
 * compared character by character, so a changed case, final slash or `#` would stop a match.
 */
#pragma once

#include <QStringView>

namespace hyt::FeedNamespaces {

inline constexpr QStringView atom = u"http://www.w3.org/2005/Atom";
inline constexpr QStringView atom03 = u"http://purl.org/atom/ns#";
inline constexpr QStringView rdf = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr QStringView rss1 = u"http://purl.org/rss/1.0/";
// RSS 0.90, and 0.91 when written as RDF.
inline constexpr QStringView rss090 = u"http://my.netscape.com/rdf/simple/0.9/";
inline constexpr QStringView dublinCore = u"http://purl.org/dc/elements/1.1/";
inline constexpr QStringView xml = u"http://www.w3.org/XML/1998/namespace";

} // namespace hyt::FeedNamespaces
