#pragma once

#include <QString>
#include <QXmlStreamReader>

namespace hyt {

// QXmlStreamReader over already decoded text. Any encoding the XML
// declaration names is ignored; blanks before the declaration are tolerated.
class BoundedXmlReader {
public:
    explicit BoundedXmlReader(const QString &text);

    QXmlStreamReader::TokenType readNext() { return m_reader.readNext(); }

    // Standing on a start element: the text of the element and of everything
    // inside it, CDATA and resolved entities included. Leaves the reader on the
    // element's end.
    QString readElementText() { return m_reader.readElementText(QXmlStreamReader::IncludeChildElements); }

    const QXmlStreamReader &xml() const { return m_reader; }
    bool atEnd() const { return m_reader.atEnd(); }
    bool hasError() const { return m_reader.hasError(); }

private:
    QString m_source;
    QXmlStreamReader m_reader;
};

} // namespace hyt
