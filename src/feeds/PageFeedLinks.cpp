/*
 * Scans a page's tags once and turns its feed links into absolute, distinct http or https
 * addresses. The page is cut to a bound and decoded, then a TagScanner hands over its start tags
 * one by one. Links are gathered as written and resolved only after the scan, since the base they
 * hang on may come later than they do. A tag the scanner cannot read to its end stops the scan but
 * keeps the links found so far.
 */
#include "feeds/PageFeedLinks.h"

#include "feeds/FeedDecoder.h"
#include "feeds/FeedFormats.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringView>

#include <map>
#include <utility>

namespace hyt {

namespace {

using Attributes = std::map<QString, QString>;

// Elements whose insides are text, not tags: a "<link" there is no link.
const QString kRawTextElements[] = {
    QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("textarea"),
    QStringLiteral("template"), QStringLiteral("noscript"), QStringLiteral("title"),
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The ';' of a reference starting at `ampersand`, looked for only as far as
// the longest reference read goes, so that a value of '&'s is read once.
qsizetype referenceEnd(const QString &value, qsizetype ampersand)
{
    constexpr qsizetype kLongestReference = 10;
    const qsizetype end = std::min(value.size(), ampersand + kLongestReference + 1);
    for (qsizetype i = ampersand + 1; i < end; ++i) {
        if (value.at(i) == u';')
            return i;
    }
    return -1;
}

// The character references attribute values use most; others stay as written.
QString decodeReferences(const QString &value)
{
    if (!value.contains(u'&'))
        return value;
    static const std::pair<QStringView, QChar> named[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
    };
    QString out;
    out.reserve(value.size());
    qsizetype i = 0;
    while (i < value.size()) {
        const qsizetype semicolon = value.at(i) == u'&' ? referenceEnd(value, i) : -1;
        if (semicolon < 0) {
            out += value.at(i++);
            continue;
        }
        const QStringView name = QStringView(value).mid(i + 1, semicolon - i - 1);
        // Stays null for a reference that is not understood, which is why code 0 is refused below:
        // it would look the same.
        QChar replacement;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // One QChar holds a single UTF-16 unit, so &#233; is decoded, while &#x1F600; lies
            // beyond 0xFFFF and stays as written.
            if (ok && code > 0 && code < 0x10000 && !QChar::isSurrogate(code))
                replacement = QChar(char16_t(code));
        } else {
            for (const auto &[entity, character] : named)
                if (name.compare(entity, Qt::CaseInsensitive) == 0)
                    replacement = character;
        }
        if (replacement.isNull()) {
            // Only the '&' is passed over, so a reference inside the rejected stretch is still
            // found: "&x&amp;" first tries the name "x&amp", then gives "&x&".
            out += value.at(i++);
            continue;
        }
        // What is put out is not read again: "&amp;lt;" becomes "&lt;", not "<".
        out += replacement;
        i = semicolon + 1;
    }
    return out;
}

// Walks the tags of a page's text.
class TagScanner {
public:
    explicit TagScanner(const QString &text) : m_text(text) {}

    // The next start tag's name, lower case, with its attributes; false at the end.
    bool next(QString &name, Attributes &attributes)
    {
        // A failed search leaves m_at at -1, so next() must not be called again once it has
        // returned false here.
        while ((m_at = m_text.indexOf(u'<', m_at)) >= 0) {
            if (QStringView(m_text).mid(m_at, 4) == u"<!--") {
                m_at = commentEnd(m_at + 4);
                continue;
            }
            ++m_at;
            const qsizetype start = m_at;
            while (m_at < m_text.size() && m_text.at(m_at).isLetterOrNumber())
                ++m_at;
            if (m_at == start || !m_text.at(start).isLetter())
                continue;   // an end tag, a declaration, or a lone "<"
            name = m_text.mid(start, m_at - start).toLower();
            attributes.clear();
            if (!readAttributes(attributes))
                return false;   // the page ends inside the tag
            skipRawText(name);
            return true;
        }
        return false;
    }

private:
    // Past the comment whose text starts at `from`, as a browser ends it:
    // "<!-->" and "<!--->" are whole comments, "--!>" ends one as "-->" does.
    qsizetype commentEnd(qsizetype from) const
    {
        const QStringView text(m_text);
        if (text.sliced(from).startsWith(u">"))
            return from + 1;
        if (text.sliced(from).startsWith(u"->"))
            return from + 2;
        for (qsizetype i = from; i + 2 < text.size(); ++i) {
            if (text[i] != u'-' || text[i + 1] != u'-')
                continue;
            if (text[i + 2] == u'>')
                return i + 3;
            if (text[i + 2] == u'!' && i + 3 < text.size() && text[i + 3] == u'>')
                return i + 4;
        }
        return text.size();
    }

    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text.at(m_at)))
            ++m_at;
    }

    // Up to and past the tag's '>'; the first of a repeated attribute counts.
    bool readAttributes(Attributes &attributes)
    {
        for (;;) {
            while (m_at < m_text.size() && (isBlank(m_text.at(m_at)) || m_text.at(m_at) == u'/'))
                ++m_at;
            if (m_at >= m_text.size())
                return false;
            if (m_text.at(m_at) == u'>') {
                ++m_at;
                return true;
            }
            const qsizetype nameStart = m_at;
            // A '=' in first place belongs to the name. This way each round takes at least one
            // character, and the loop cannot stand still on "=x".
            while (m_at < m_text.size() && !isBlank(m_text.at(m_at)) && m_text.at(m_at) != u'/'
                   && m_text.at(m_at) != u'>' && (m_text.at(m_at) != u'=' || m_at == nameStart))
                ++m_at;
            const QString name = m_text.mid(nameStart, m_at - nameStart).toLower();
            skipBlanks();
            QString value;
            if (m_at < m_text.size() && m_text.at(m_at) == u'=') {
                ++m_at;
                skipBlanks();
                if (!readValue(value))
                    return false;
            }
            // Decoding comes after the value's end is known, so a &quot; inside it does not close
            // it. An attribute without '=' is kept with an empty value.
            attributes.emplace(name, decodeReferences(value));
        }
    }

    bool readValue(QString &value)
    {
        if (m_at >= m_text.size())
            return false;
        const QChar quote = m_text.at(m_at);
        if (quote == u'"' || quote == u'\'') {
            // Without its closing quote the value has no end, and the false passes up through
            // readAttributes() and next() to stop the scan.
            const qsizetype end = m_text.indexOf(quote, m_at + 1);
            if (end < 0)
                return false;
            value = m_text.mid(m_at + 1, end - m_at - 1);
            m_at = end + 1;
            return true;
        }
        const qsizetype start = m_at;
        // A '/' does not end an unquoted value: href=/feed/> gives "/feed/".
        while (m_at < m_text.size() && !isBlank(m_text.at(m_at)) && m_text.at(m_at) != u'>')
            ++m_at;
        value = m_text.mid(start, m_at - start);
        return true;
    }

    void skipRawText(const QString &name)
    {
        for (const QString &raw : kRawTextElements) {
            if (name != raw)
                continue;
            // Stops at the '<' of the end tag, which next() then steps over as no start tag.
            // Without an end tag the rest of the page counts as text.
            const qsizetype end = m_text.indexOf(QStringLiteral("</") + name, m_at, Qt::CaseInsensitive);
            m_at = end < 0 ? m_text.size() : end;
            return;
        }
    }

    // Held by reference: the string has to outlive the scanner, as `text` does in find().
    const QString &m_text;
    qsizetype m_at = 0;
};

bool namesAFeed(const Attributes &attributes)
{
    const auto rel = attributes.find(QStringLiteral("rel"));
    const auto type = attributes.find(QStringLiteral("type"));
    const auto href = attributes.find(QStringLiteral("href"));
    if (rel == attributes.end() || type == attributes.end() || href == attributes.end() || href->second.trimmed().isEmpty())
        return false;
    // rel is a list of words, each compared whole: "Alternate nofollow" passes, "alternates" does
    // not.
    const QStringList rels = rel->second.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (!rels.contains(QStringLiteral("alternate")))
        return false;
    return FeedFormats::isFeedMediaType(type->second);
}

// Cut at a tag's end, so that no character is split at the bound.
QByteArray boundedPage(const QByteArray &page)
{
    if (page.size() <= PageFeedLinks::kMaxScanBytes)
        return page;
    // The search starts at the last byte within the bound, so the cut is never longer than
    // kMaxScanBytes. A page with no '>' up to there leaves nothing to scan.
    const qsizetype lastTagEnd = page.lastIndexOf('>', PageFeedLinks::kMaxScanBytes - 1);
    return page.left(lastTagEnd < 0 ? 0 : lastTagEnd + 1);
}

} // namespace

QList<FeedLink> PageFeedLinks::find(const QByteArray &page, const QUrl &pageAddress, const QByteArray &httpCharset)
{
    const QString text = FeedDecoder::decode(boundedPage(page), httpCharset);
    TagScanner tags(text);
    QString name;
    Attributes attributes;
    QList<FeedLink> written;
    QUrl base = pageAddress;
    bool baseSeen = false;
    // The limit counts tags as written, so repeated addresses and ones dropped below use it up
    // too.
    while (written.size() < kMaxLinks && tags.next(name, attributes)) {
        // A base without href is passed over, and a later one with href still counts. On a page at
        // /blog/post.html, the base "/feeds/" takes the link "rss.xml" to /feeds/rss.xml.
        if (name == u"base" && !baseSeen && attributes.count(QStringLiteral("href"))) {
            baseSeen = true;
            base = pageAddress.resolved(QUrl(attributes[QStringLiteral("href")].trimmed(), QUrl::TolerantMode));
        } else if (name == u"link" && namesAFeed(attributes)) {
            const auto title = attributes.find(QStringLiteral("title"));
            written.append({attributes[QStringLiteral("href")].trimmed(), title == attributes.end() ? QString() : title->second});
        }
    }
    // A base anywhere in the page applies to every link in it.
    QList<FeedLink> feeds;
    QSet<QString> seen;
    for (FeedLink link : written) {
        const QUrl address = base.resolved(QUrl(link.address, QUrl::TolerantMode));
        const QString scheme = address.scheme().toLower();
        // Checked after resolving, since a relative link has no scheme or host of its own until
        // then.
        if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
            continue;
        link.address = address.toString();
        // Compared in resolved form: on a page at the root, "rss.xml" and "/rss.xml" are one feed,
        // and the first one's title stays.
        if (seen.contains(link.address))
            continue;
        seen.insert(link.address);
        feeds.append(link);
    }
    return feeds;
}

} // namespace hyt
