/*
 * Turns a list of sources into the bytes of an OPML document with a fixed head and a flat body.
 * Names and addresses pass through xmlSafe before they are written, and writes() applies the same
 * filter, so its answer matches what write() does with a source. Nothing is kept between calls.
 */
#include "feeds/OpmlWriter.h"

#include <QLocale>
#include <QXmlStreamWriter>

namespace hyt {

namespace {

// XML 1.0 allows tab, line feed and carriage return below the space, and no
// unpaired surrogate; QXmlStreamWriter would write them anyway.
QString xmlSafe(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is copied whole and the index moves past its second half; a half on its
        // own falls to the next check.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || c == u'\uFFFE' || c == u'\uFFFF')
            continue;
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        safe += c;
    }
    return safe;
}

// RFC 822 dates, as OPML asks for, in English whatever the user's locale.
QString rfc822(const QDateTime &when)
{
    // GMT is quoted, so it is plain text: without toUTC() a local 10:00 at UTC+8 would be labelled
    // 10:00 GMT instead of 02:00 GMT.
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

} // namespace

bool OpmlWriter::writes(const OpmlSource &source)
{
    return !xmlSafe(source.address).trimmed().isEmpty();
}

QByteArray OpmlWriter::write(const QList<OpmlSource> &sources, const QDateTime &created)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("opml"));
    // Declared on the root so that the update attribute of each outline uses this prefix and not
    // one QXmlStreamWriter makes up.
    writer.writeNamespace(OpmlSource::kNamespace.toString(), OpmlSource::kPrefix.toString());
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    writer.writeStartElement(QStringLiteral("head"));
    writer.writeTextElement(QStringLiteral("title"), QStringLiteral("鸿阅台 RSS源"));
    writer.writeTextElement(QStringLiteral("dateCreated"), rfc822(created));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("body"));
    for (const OpmlSource &source : sources) {
        if (!writes(source))
            continue;
        const QString name = xmlSafe(source.name);
        // An empty element takes attributes until something else is written, so it needs no end
        // call.
        writer.writeEmptyElement(QStringLiteral("outline"));
        writer.writeAttribute(QStringLiteral("text"), name);
        writer.writeAttribute(QStringLiteral("title"), name);
        writer.writeAttribute(QStringLiteral("type"), QStringLiteral("rss"));
        writer.writeAttribute(QStringLiteral("xmlUrl"), xmlSafe(source.address));
        writer.writeAttribute(OpmlSource::kNamespace.toString(), OpmlSource::kUpdate.toString(),
                              source.updating ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Also closes the body and opml elements, which are still open here.
    writer.writeEndDocument();
    return bytes;
}

} // namespace hyt
