#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace hyt::test {

// A caption as the user sees it: each "&" that marks an accelerator is not
// shown, and "&&" shows one ampersand.
inline QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// What a screen reader says a control is called.
inline QString accessibleName(QWidget *control)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace hyt::test
