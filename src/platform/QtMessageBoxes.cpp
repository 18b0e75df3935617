/*
 * Both kinds of box go through show(), which builds a modal QMessageBox, replaces its button
 * captions and blocks in exec() until the user answers. The callers differ only in their buttons
 * and in whether they look at the result.
 */
#include "platform/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <utility>

namespace hyt {

namespace {

int show(QWidget *parent, const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QtMessageBoxes::defaultTitle : title, text, buttons,
                    parent);
    // Texts may carry feed titles; markup in them must show as typed.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // The program speaks Chinese whatever translations the system has installed.
    const std::pair<QMessageBox::StandardButton, const char16_t *> captions[] = {
        {QMessageBox::Yes, u"是(&Y)"}, {QMessageBox::No, u"否(&N)"}, {QMessageBox::Ok, u"确定"}};
    for (const auto &[button, caption] : captions) {
        // button() gives null for a button this box was not built with, so one caption table
        // serves both kinds.
        if (QAbstractButton *shown = box.button(button))
            shown->setText(QString::fromUtf16(caption));
    }
    return box.exec();
}

} // namespace

const QString QtMessageBoxes::defaultTitle = QStringLiteral("鸿阅台");

bool QtMessageBoxes::askYesNo(QWidget *parent, const QString &text, const QString &title)
{
    // Escape or closing the box counts as No, the only button with a rejecting role, and gives
    // false.
    return show(parent, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void QtMessageBoxes::inform(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace hyt
