#pragma once

#include "platform/MessageBoxes.h"

#include <QStringList>

namespace hyt::test {

// Answers every question with `answer` and records what was shown.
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

    bool answer = true;
    QStringList asked;
    QStringList informed;
    QStringList titles;
};

} // namespace hyt::test
