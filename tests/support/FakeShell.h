#pragma once

#include "platform/Shell.h"

#include <QList>

namespace hyt::test {

// Records what would have been opened or started; a URL is taken while `opens`.
class FakeShell : public Shell {
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return opens;
    }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        started.append(QStringList{program} + arguments);
        return true;
    }

    bool opens = true;
    QList<QUrl> opened;
    QList<QStringList> started;
};

} // namespace hyt::test
