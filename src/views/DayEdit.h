#pragma once

#include <QDateEdit>

class QInputMethodEvent;
class QKeyEvent;

namespace hyt {

// The history window's day box. Tab leaves it at once (one stop, not one per
// part of the date). Typed digits fill year, month and day in turn whatever
// the user types between them: "2026-12-24", "2026-1-5", "2026/1/5",
// "2026年1月5日" (what a Chinese system writes) or nothing at all; full-width
// digits count as digits. A date put in whole, by an input method or pasted,
// is taken when it reads as one of those forms. The arrows step the part under
// the cursor, as in any date box.
class DayEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DayEdit(const QDate &date, QWidget *parent = nullptr);

    // The day a whole text writes in one of the forms the box takes; an invalid date otherwise.
    static QDate readDay(const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void typeCharacter(QKeyEvent *event, QChar character);
    bool takeWhole(const QString &text);

    // The last digit filled its part and the box went on to the next one by itself.
    bool m_movedOn = false;
};

} // namespace hyt
