#pragma once

#include <QString>

class QLocalSocket;

namespace hyt {

// Whether a file, a folder or the far end of a local socket belongs to the
// user this process runs as: what keeps one user's reader from talking to
// another's.
//
// Contract:
// - socketsAreFiles(): a local socket's name is a path in a folder (POSIX),
//   not a name in a namespace of the system's (Windows' named pipes).
// - isPrivateFolder(): `path` itself (a link is not followed) is a folder that
//   this user owns and that nobody else may enter, read or write. On Windows,
//   where the folders used are the user's profile's, always true.
// - ownedByAnother(): `path` (a link itself, not what it names) exists and
//   another user owns it; false when it is missing. On Windows always false.
// - isOwnPeer(): the process at the other end of the connected `socket` runs
//   as this user. On Windows a pipe whose server the system cannot name is
//   taken for the user's own; one whose server runs as another account, or
//   that this user may not look into, is not.
class UserOwnership {
public:
    static bool socketsAreFiles();
    static bool isPrivateFolder(const QString &path);
    static bool ownedByAnother(const QString &path);
    static bool isOwnPeer(const QLocalSocket &socket);
};

} // namespace hyt
