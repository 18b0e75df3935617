#pragma once

#include "platform/MessageBoxes.h"

#include <QStringList>

namespace hyt::test {

// Answers every question with `answer` and records what was shown; a box
// shown without waiting is told like one that waits, and also listed in `shown`.
class FakeMessageBoxes : public MessageBoxes {
public:
    bool askYesNo(QWidget *, const QString &text, const QString &title) override
    {
        asked << text;
        titles << title;
        return answer;
    }
    void inform(QWidget *, const QString &text, const QString &title) override
    {
        informed << text;
        titles << title;
    }
    void show(QWidget *parent, const QString &text, const QString &title) override
    {
        shown << text;
        inform(parent, text, title);
    }

    bool answer = true;
    QStringList asked;
    QStringList informed;
    QStringList shown;
    QStringList titles;
};

} // namespace hyt::test
