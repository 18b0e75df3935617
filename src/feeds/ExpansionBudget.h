#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QXmlStreamEntityDeclarations>

namespace hyt {

// Qt caps what one entity may expand to, not how often it is used: an entity
// of a few thousand characters referenced on every line of a 16 MiB feed would
// still allocate gigabytes. This tells beforehand whether the references in a
// text stay within an allowance once fully expanded.
class ExpansionBudget {
public:
    // Characters that references may add to a document.
    static constexpr qsizetype kAllowance = qsizetype(1) << 22;

    explicit ExpansionBudget(const QXmlStreamEntityDeclarations &declarations);

    // Whether the declared references in `text`, fully expanded, fit the allowance.
    // Counting references in markup or CDATA too only errs on the safe side.
    bool fits(QStringView text);

private:
    qsizetype expandedLength(const QString &name);

    QHash<QString, QString> m_values;
    QHash<QString, qsizetype> m_lengths;
};

} // namespace hyt
