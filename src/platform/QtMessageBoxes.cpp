#include "platform/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace hyt {

namespace {

QMessageBox *make(QWidget *parent, const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, title.isEmpty() ? QtMessageBoxes::defaultTitle : title, text,
                                buttons, parent);
    // Texts may carry feed titles; markup in them must show as typed.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton);
    // The program speaks Chinese whatever translations the system has installed.
    const std::pair<QMessageBox::StandardButton, const char16_t *> captions[] = {
        {QMessageBox::Yes, u"是(&Y)"}, {QMessageBox::No, u"否(&N)"}, {QMessageBox::Ok, u"确定"}};
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *shown = box->button(button))
            shown->setText(QString::fromUtf16(caption));
    }
    return box;
}

// On the heap: a parent deleted inside the box's own loop takes the box with
// it, and nothing is freed twice.
int exec(QMessageBox *box)
{
    const QPointer<QMessageBox> alive(box);
    const int answer = box->exec();
    if (!alive)
        return QMessageBox::No;
    delete box;
    return answer;
}

} // namespace

const QString QtMessageBoxes::defaultTitle = QStringLiteral("鸿阅台");

bool QtMessageBoxes::askYesNo(QWidget *parent, const QString &text, const QString &title)
{
    return exec(make(parent, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)) == QMessageBox::Yes;
}

void QtMessageBoxes::inform(QWidget *parent, const QString &text, const QString &title)
{
    exec(make(parent, text, title, QMessageBox::Ok, QMessageBox::Ok));
}

void QtMessageBoxes::show(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox *box = make(parent, text, title, QMessageBox::Ok, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace hyt
