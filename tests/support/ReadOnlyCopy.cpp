#include "support/ReadOnlyCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace hyt::test {

namespace {

#ifdef Q_OS_WIN
// Windows has the read-only attribute, which holds for everyone; a folder's
// means nothing.
bool setImmutable(const QString &path, bool on)
{
    if (QFileInfo(path).isDir())
        return true;
    const auto readable = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    return QFile::setPermissions(path, on ? readable : readable | QFile::WriteOwner | QFile::WriteUser);
}
#else
// Unlike file modes, the immutable attribute holds for root too.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
#endif

} // namespace

ReadOnlyCopy::ReadOnlyCopy(const QString &database)
    : m_folder(m_dir.filePath(QStringLiteral("media")))
{
    if (!QDir().mkpath(m_folder) || !QFile::copy(database, path()))
        return;
    m_locked = setImmutable(path(), true) && setImmutable(m_folder, true);
    // Only a file that really refuses writing counts: Wine's read-only
    // attribute, for one, does not hold for root.
    QFile probe(path());
    if (m_locked && probe.open(QIODevice::ReadWrite))
        m_locked = false;
}

ReadOnlyCopy::~ReadOnlyCopy()
{
    setImmutable(m_folder, false);
    setImmutable(path(), false);
}

} // namespace hyt::test
