#pragma once

#include "platform/FileDialogs.h"

#include <QStringList>

namespace hyt::test {

// Answers every dialog with `chosen` (empty: cancelled) and records the captions.
class FakeFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget *, const QString &caption, const QString &) override
    {
        asked << caption;
        return chosen;
    }
    QString saveFile(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        asked << caption;
        return chosen;
    }

    QString chosen;
    QStringList asked;
};

} // namespace hyt::test
