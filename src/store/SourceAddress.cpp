#include "store/SourceAddress.h"

#include <QStringView>

namespace hyt {

namespace {

bool isSchemeChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    return first ? letter : letter || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The length of the scheme before its ':', or 0. One letter is a drive
// ("C:\x"), and "host:8080" is a host with its port.
qsizetype schemeLength(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isSchemeChar(text[i], i == 0))
        ++i;
    // The size test must come before text[i], since the scan may have run to the end of the text.
    if (i < 2 || i >= text.size() || text[i] != u':')
        return 0;
    const QStringView rest = text.sliced(i + 1);
    qsizetype portEnd = 0;
    while (portEnd < rest.size() && rest[portEnd] != u'/' && rest[portEnd] != u'?' && rest[portEnd] != u'#')
        ++portEnd;
    // For "host:8080/rss" the part up to the slash is "8080", all digits, so the result is 0; for
    // "mailto:x" it is "x", so the result is 6.
    return isDigits(rest.first(portEnd)) ? 0 : i;
}

// "//host/x": an address that takes the scheme of where it is used, as links
// in web pages are written. A network path is "\\host\x".
bool isSchemeRelative(QStringView text)
{
    return text.size() > 2 && text.startsWith(u"//") && text[2] != u'/' && text[2] != u'\\';
}

// A drive with a path ("C:\x", "C:x", relative to the drive's current folder)
// or without one: one letter is never a scheme.
bool isLocalPath(QStringView text)
{
    if (text.startsWith(u'/') || text.startsWith(u'\\'))
        return true;
    return text.size() >= 2 && isSchemeChar(text[0], true) && text[1] == u':';
}

// Half-open range of positions in the whole text, not in the part after the scheme.
struct Authority {
    qsizetype hostBegin = -1;
    qsizetype hostEnd = -1;
};

// Where the host of "scheme://[user@]host[:port]…" lies, if there is one.
Authority hostOf(QStringView text, qsizetype scheme)
{
    if (scheme == 0 || !text.sliced(scheme).startsWith(u"://"))
        return {};
    const qsizetype begin = scheme + 3;
    qsizetype end = begin;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#' && text[end] != u'\\')
        ++end;
    const QStringView authority = text.sliced(begin, end - begin);
    const qsizetype at = authority.lastIndexOf(u'@');
    qsizetype hostBegin = at < 0 ? begin : begin + at + 1;
    qsizetype hostEnd = end;
    const QStringView host = text.sliced(hostBegin, hostEnd - hostBegin);
    // A bracketed IPv6 host has colons of its own, so only one after the bracket counts:
    // "[::1]:80" gives 5. Adding 1 turns a miss into 0, which the test below rejects.
    const qsizetype colon = host.startsWith(u'[') ? host.indexOf(u"]:") + 1 : host.lastIndexOf(u':');
    if (colon > 0)
        hostEnd = hostBegin + colon;
    return {hostBegin, hostEnd};
}

const QString kHttp = QStringLiteral("http://");

bool isFeedLink(QStringView text)
{
    return text.startsWith(u"feed:", Qt::CaseInsensitive);
}

// normalised(), and whether the text had a scheme of its own.
QString normalise(const QString &typed, bool *schemeAdded)
{
    *schemeAdded = false;
    const QString address = SourceAddress::ofFeedLink(typed);
    if (isSchemeRelative(address)) {
        *schemeAdded = true;
        return kHttp + address.sliced(2);
    }
    if (address.isEmpty() || schemeLength(address) > 0 || isLocalPath(address))
        return address;
    *schemeAdded = true;
    return kHttp + address;
}

} // namespace

QString SourceAddress::ofFeedLink(const QString &typed)
{
    QString address = typed.trimmed();
    // Links that wrap a feed: link unwrap to the end ("feed:feed://…").
    while (isFeedLink(address)) {
        const QString rest = address.sliced(5);
        if (!rest.startsWith(QLatin1String("//"))) {
            address = rest;
            continue;
        }
        // "feed://https://…" carries its own scheme, as "feed:https://…" does.
        const QString inner = rest.sliced(2);
        if (!SourceAddress::isWeb(inner) && !isFeedLink(inner))
            return QStringLiteral("http:") + rest;
        address = inner;
    }
    return address;
}

QString SourceAddress::normalised(const QString &typed)
{
    bool schemeAdded = false;
    return normalise(typed, &schemeAdded);
}

QString SourceAddress::httpsForm(const QString &typed)
{
    bool schemeAdded = false;
    const QString address = normalise(typed, &schemeAdded);
    // The flag guarantees that the address begins with kHttp, so the cut removes exactly that
    // prefix.
    return schemeAdded ? QStringLiteral("https://") + address.sliced(kHttp.size()) : QString();
}

bool SourceAddress::isWeb(const QString &address)
{
    const qsizetype scheme = schemeLength(address);
    const QStringView name = QStringView(address).first(scheme);
    if (name.compare(u"http", Qt::CaseInsensitive) != 0 && name.compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    const Authority host = hostOf(address, scheme);
    return host.hostEnd > host.hostBegin;
}

QString SourceAddress::key(const QString &address)
{
    const qsizetype scheme = schemeLength(address);
    const Authority host = hostOf(address, scheme);
    if (host.hostBegin < 0)
        return address;
    QString key = address;
    key.replace(0, scheme, address.first(scheme).toCaseFolded());
    key.replace(host.hostBegin, host.hostEnd - host.hostBegin,
                address.sliced(host.hostBegin, host.hostEnd - host.hostBegin).toCaseFolded());
    return key;
}

} // namespace hyt
