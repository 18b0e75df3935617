#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace hyt {

// The desktop's shell: hands links and files to the user's handlers, starts
// programs. Nothing here waits for what it started.
//
// Contract: openUrl() passes the URL to the handler the user chose for its
// scheme (a file URL: the handler for that kind of file) and returns whether it
// could be handed over. startProgram() starts `program` with exactly these
// arguments, never through a command interpreter.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};

} // namespace hyt
