#pragma once

#include <QString>
#include <QXmlStreamReader>

namespace hyt {

// QXmlStreamReader over already decoded text, holding every document to the
// bounds the feed reader needs: element depth, attributes per start tag and
// entity expansion. Breaking a bound is an error like any XML error: the reader
// ends and hasError() is true. Any encoding the XML declaration names is
// ignored; blanks before the declaration are tolerated.
class BoundedXmlReader {
public:
    // Generous for real feeds, whose markup (embedded XHTML included) rarely
    // nests past a few dozen levels; libxml2 refuses past 256 by default.
    static constexpr int kMaxDepth = 1024;
    // Real feeds stay below a few dozen, namespace declarations included.
    // Qt spends time quadratic in this count on each start tag: at this bound
    // a 16 MiB document of nothing but crowded tags parses in about 1.4 s.
    static constexpr int kMaxAttributes = 128;

    explicit BoundedXmlReader(const QString &text);

    // QXmlStreamReader::readNext() within the bounds.
    QXmlStreamReader::TokenType readNext();

    // Standing on a start element: the text of the element and of everything
    // inside it, CDATA and resolved entities included, comments and processing
    // instructions left out. Leaves the reader on the element's end. Unlike
    // QXmlStreamReader's own, this does not recurse, however deep the element.
    QString readElementText();

    // Reads to the end of the document: `start()` on each start element, `end()`
    // on each end element that `start` did not consume with readElementText().
    // false when the document is not well-formed; then `error`, when given,
    // says where and why.
    template <typename Start, typename End>
    bool readElements(Start start, End end, QString *error)
    {
        while (!atEnd()) {
            switch (readNext()) {
            case QXmlStreamReader::StartElement:
                start();
                break;
            case QXmlStreamReader::EndElement:
                end();
                break;
            default:
                break;
            }
        }
        if (!hasError())
            return true;
        if (error)
            *error = errorText();
        return false;
    }

    const QXmlStreamReader &xml() const { return m_reader; }
    bool atEnd() const { return m_reader.atEnd(); }
    bool hasError() const { return m_reader.hasError(); }
    // The error is a broken bound, not bad XML.
    bool overBounds() const { return m_overBounds; }

private:
    QString errorText() const;
    void checkEntities();
    void overstep(const QString &why);

    QString m_source;
    QXmlStreamReader m_reader;
    int m_depth = 0;
    bool m_overBounds = false;
};

} // namespace hyt
