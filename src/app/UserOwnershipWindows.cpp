#include "app/UserOwnership.h"

#include <QLocalSocket>

#include <windows.h>

#include <memory>

namespace hyt {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The account a process's token runs as, or an empty buffer when it cannot be read.
std::unique_ptr<BYTE[]> userOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    auto buffer = std::make_unique<BYTE[]>(size);
    if (!GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
        return {};
    return buffer;
}

} // namespace

bool UserOwnership::socketsAreFiles()
{
    return false;
}

bool UserOwnership::isPrivateFolder(const QString &)
{
    return true;
}

bool UserOwnership::ownedByAnother(const QString &)
{
    return false;
}

bool UserOwnership::isOwnPeer(const QLocalSocket &socket)
{
    ULONG serverId = 0;
    if (!GetNamedPipeServerProcessId(HANDLE(socket.socketDescriptor()), &serverId))
        return true;
    // The user may open and read every process of its own: one it may not is another's.
    const Handle server(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId));
    const std::unique_ptr<BYTE[]> theirs = server ? userOf(server.get()) : nullptr;
    const std::unique_ptr<BYTE[]> ours = userOf(GetCurrentProcess());
    return theirs && ours
        && EqualSid(reinterpret_cast<TOKEN_USER *>(theirs.get())->User.Sid,
                    reinterpret_cast<TOKEN_USER *>(ours.get())->User.Sid);
}

} // namespace hyt
