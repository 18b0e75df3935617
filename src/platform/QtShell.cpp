/*
 * Invalid URLs are refused before reaching the desktop; programs are started detached, so they
 * outlive this process.
 */
#include "platform/QtShell.h"

#include <QDesktopServices>
#include <QProcess>

namespace hyt {

bool QtShell::openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool QtShell::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace hyt
