/*
 * Answers the ownership questions for POSIX systems by comparing the user id of a file or socket
 * peer with the process's effective one; a failed lookup makes each of these checks false.
 */
#include "app/UserOwnership.h"

#include <QFile>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace hyt {

namespace {

bool statOf(const QString &path, struct stat &status)
{
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

bool UserOwnership::socketsAreFiles()
{
    return true;
}

bool UserOwnership::isPrivateFolder(const QString &path)
{
    struct stat status {};
    // Mode 0700 passes; 0750 fails, since masking it with 0077 leaves 0050. A link fails S_ISDIR,
    // because lstat describes the link itself.
    return statOf(path, status) && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool UserOwnership::ownedByAnother(const QString &path)
{
    struct stat status {};
    // False on any lstat failure, not only for a missing path.
    return statOf(path, status) && status.st_uid != ::geteuid();
}

bool UserOwnership::isOwnPeer(const QLocalSocket &socket)
{
    const auto descriptor = int(socket.socketDescriptor());
    if (descriptor < 0)
        return false;
#if defined(SO_PEERCRED)
    // The credentials of the process that called listen(), as the kernel took them then.
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel writes back the length it filled: a shorter answer could leave uid at its initial
    // 0, which would match a process run as root.
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer)
        && peer.uid == ::geteuid();
#else
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(descriptor, &user, &group) == 0 && user == ::geteuid();
#endif
}

} // namespace hyt
