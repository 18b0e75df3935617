#include "feeds/ExpansionBudget.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace hyt {

namespace {

constexpr qsizetype kOver = ExpansionBudget::kAllowance + 1;

// Names between '&' and ';', character references excluded.
const QRegularExpression &entityReference()
{
    static const QRegularExpression reference(QStringLiteral(R"(&([^\s&;<>#%"']+);)"));
    return reference;
}

} // namespace

ExpansionBudget::ExpansionBudget(const QXmlStreamEntityDeclarations &declarations)
{
    for (const QXmlStreamEntityDeclaration &d : declarations) {
        // The first declaration of a name is the binding one.
        const QString name = d.name().toString();
        if (!m_values.contains(name))
            m_values.insert(name, d.value().toString());
    }
}

bool ExpansionBudget::fits(QStringView text)
{
    if (m_values.isEmpty())
        return true;
    qsizetype added = 0;
    for (const QRegularExpressionMatch &m : entityReference().globalMatch(text)) {
        added += expandedLength(m.captured(1));
        if (added > kAllowance)
            return false;
    }
    return true;
}

// Saturates at kOver so sums cannot overflow. Iterative because Qt accepts
// entity chains far deeper than a call stack would.
qsizetype ExpansionBudget::expandedLength(const QString &name)
{
    struct Pending {
        QString name;
        QRegularExpressionMatchIterator references;
        qsizetype length;
    };
    QList<Pending> stack;
    const auto open = [&](const QString &entity) {
        const auto value = m_values.constFind(entity);
        if (value == m_values.cend() || m_lengths.contains(entity))
            return false;
        m_lengths.insert(entity, kOver); // a cycle reads as over the allowance
        stack.append({entity, entityReference().globalMatch(*value), value->size()});
        return true;
    };
    // The value's length counted the reference itself; swap in its expansion.
    const auto substitute = [&](Pending &into, const QString &entity) {
        const auto length = m_lengths.constFind(entity);
        if (length == m_lengths.cend())
            return; // predefined, external or undeclared: not amplified here
        into.length = *length >= kOver ? kOver : std::min(kOver, into.length + *length - (entity.size() + 2));
    };
    if (!open(name))
        return m_lengths.value(name, 0);
    while (!stack.isEmpty()) {
        Pending &top = stack.last();
        if (top.length < kOver && top.references.hasNext()) {
            const QString inner = top.references.next().captured(1);
            if (!open(inner))
                substitute(top, inner);
            continue;
        }
        const QString done = top.name;
        m_lengths.insert(done, top.length);
        stack.removeLast();
        if (!stack.isEmpty())
            substitute(stack.last(), done);
    }
    return m_lengths.value(name);
}

} // namespace hyt
