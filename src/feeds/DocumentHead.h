#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace hyt {

// What the formats look at to tell whether a decoded document is theirs: its
// first character that is not white space, and its XML document element,
// looked for once however many formats ask.
class DocumentHead {
public:
    struct Root {
        QString namespaceUri;
        QString name;
        bool prefixed = false;
    };

    explicit DocumentHead(const QString &text) : m_text(text) {}

    const QString &text() const { return m_text; }
    // Past a byte-order mark and white space; a null QChar for a blank text.
    QChar firstSignificant() const;
    // The document element, nullopt when the text reaches none (not XML, or
    // not well-formed before it).
    const std::optional<Root> &root() const;

private:
    const QString &m_text;
    mutable std::optional<std::optional<Root>> m_root;
};

} // namespace hyt
