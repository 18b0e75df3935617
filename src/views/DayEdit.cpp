#include "views/DayEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace hyt {

namespace {

QString asciiDigits(const QString &text)
{
    QString ascii = text;
    for (QChar &character : ascii) {
        if (character.isDigit() && character.unicode() > 0x7F)
            character = QChar(u'0' + character.digitValue());
    }
    return ascii;
}

bool isTab(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

DayEdit::DayEdit(const QDate &date, QWidget *parent)
    : QDateEdit(date, parent)
{
    // Its calendar names the months and weekdays in Chinese whatever the system's locale.
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
}

QDate DayEdit::readDay(const QString &text)
{
    const QString written = asciiDigits(text.trimmed());
    for (const QString &form : {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy年M月d日"),
                                QStringLiteral("yyyy.M.d"), QStringLiteral("yyyyMMdd")}) {
        const QDate day = QDate::fromString(written, form);
        if (day.isValid())
            return day;
    }
    return {};
}

bool DayEdit::event(QEvent *event)
{
    // The date box's own Tab walks its parts; here it leaves the box.
    if (event->type() == QEvent::KeyPress && isTab(*static_cast<QKeyEvent *>(event))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // The spin box would hand it to its line edit, past the day box.
    if (event->type() == QEvent::InputMethod) {
        inputMethodEvent(static_cast<QInputMethodEvent *>(event));
        return true;
    }
    return QDateEdit::event(event);
}

void DayEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) && takeWhole(QApplication::clipboard()->text())) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeCharacter(event, text.at(0));
        return;
    }
    m_movedOn = false;
    QDateEdit::keyPressEvent(event);
}

void DayEdit::typeCharacter(QKeyEvent *event, QChar character)
{
    if (!character.isDigit()) {
        // Right after a part filled up, the separator the user types is the step already taken.
        const bool taken = m_movedOn;
        m_movedOn = false;
        // Elsewhere it ends the part, whichever separator it is.
        if (!taken && currentSectionIndex() < sectionCount() - 1)
            QDateEdit::focusNextPrevChild(true);
        event->accept();
        return;
    }
    // Over the whole text, the first digit starts the year: the date box refuses to replace it all.
    QLineEdit *edit = lineEdit();
    if (edit->hasSelectedText() && edit->selectedText() == edit->text())
        setSelectedSection(sectionAt(0));
    const int part = currentSectionIndex();
    const QChar digit(u'0' + character.digitValue());
    QKeyEvent ascii(QEvent::KeyPress, Qt::Key(Qt::Key_0 + character.digitValue()), event->modifiers(), QString(digit),
                    event->isAutoRepeat(), ushort(event->count()));
    QDateEdit::keyPressEvent(&ascii);
    event->setAccepted(ascii.isAccepted());
    m_movedOn = currentSectionIndex() != part;
}

void DayEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    if (committed.isEmpty() || !event->preeditString().isEmpty() || takeWhole(committed)) {
        if (committed.isEmpty())
            QDateEdit::inputMethodEvent(event);
        event->accept();
        return;
    }
    // Characters committed one by one, "年" after the year say, are typed as keys are.
    for (const QChar character : committed) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        typeCharacter(&key, character);
    }
    event->accept();
}

bool DayEdit::takeWhole(const QString &text)
{
    const QDate day = readDay(text);
    if (!day.isValid())
        return false;
    setDate(day);
    m_movedOn = false;
    return true;
}

} // namespace hyt
