#pragma once

#include <QByteArray>
#include <QString>

namespace hyt {

// Turns the bytes of a feed into text before any XML parsing, so that nothing
// depends on the system's code page.
//
// Order of evidence: byte-order mark (UTF-8, UTF-16 and UTF-32 LE/BE), then
// JSON's start (`{` after white space: UTF-8, or UTF-16/32 by where its zero
// bytes fall; no charset is heeded for JSON), or the zero bytes of markup in
// UTF-16 or UTF-32 without a mark, then the XML
// declaration's encoding, then the HTTP charset, each passed over when the bytes
// plainly contradict it: valid multi-byte UTF-8 named anything else, or named
// UTF-8 bytes that are not (for the declaration: more bad sequences than good
// multi-byte ones; for the charset: any bad byte). GB2312 and GBK are read as GB18030, their superset. With no usable declaration, text that is valid
// UTF-8 is UTF-8 and anything else is GB18030. Bytes that do not fit the chosen
// encoding become U+FFFD; decoding never fails.
class FeedDecoder {
public:
    static QString decode(const QByteArray &bytes, const QByteArray &httpCharset = {});

    // The canonical name decode() will use for the given bytes, e.g. "UTF-8",
    // "UTF-16LE", "GB18030", "Big5".
    static QByteArray detectEncoding(const QByteArray &bytes, const QByteArray &httpCharset = {});
};

} // namespace hyt
