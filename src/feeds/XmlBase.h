#pragma once

#include <QString>
#include <QUrl>

namespace hyt {

class BoundedXmlReader;

// xml:base as feeds use it: what a relative link inside an element is relative to.
class XmlBase {
public:
    // The base in force inside the start element the reader stands on, given
    // the one in force around it (for the document element: the document's address).
    static QUrl within(const QUrl &outer, const BoundedXmlReader &reader);

    // A relative reference resolved against `base`; anything else as written,
    // so an absolute link keeps its exact spelling.
    static QString resolved(const QUrl &base, const QString &reference);
};

} // namespace hyt
