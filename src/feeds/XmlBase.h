#pragma once

#include <QString>
#include <QUrl>

class QXmlStreamReader;

namespace hyt {

// xml:base as feeds use it: what a relative link inside an element is relative to.
class XmlBase {
public:
    // The base in force inside the start element the reader stands on, given
    // the one in force around it (for the document element: the document's address).
    static QUrl within(const QUrl &outer, const QXmlStreamReader &xml);

    // Whether a reference is relative, told without building a QUrl for the
    // absolute ones nearly every feed writes.
    static bool isRelative(const QString &reference);

    // A relative reference resolved against `base`; anything else as written,
    // so an absolute link keeps its exact spelling.
    static QString resolved(const QUrl &base, const QString &reference);

    // Whether any element of the document may carry xml:base: the xml prefix
    // is bound to its namespace alone, so one that does holds this text.
    static bool mayDeclare(QStringView document) { return document.contains(u"xml:base"); }
};

} // namespace hyt
