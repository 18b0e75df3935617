#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

namespace hyt::test {

// A second local account ("hyt-other", made with useradd when missing, left
// for the next run), for tests that show one user's reader is out of another
// user's reach. Only root can make it and act as it: where that cannot be,
// available() is false and reason() says why.
class OtherLocalUser {
public:
    OtherLocalUser();
    ~OtherLocalUser();
    OtherLocalUser(const OtherLocalUser &) = delete;
    OtherLocalUser &operator=(const OtherLocalUser &) = delete;

    bool available() const { return m_available; }
    const QString &reason() const { return m_reason; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

    // Runs `body` in a forked child that has become this user; the child
    // ends with body's return, or is killed when this object ends. The child
    // of a threaded process: body keeps to system calls.
    bool run(const std::function<int()> &body);
    // Waits for the child's end; its exit code, or -1.
    int wait();

private:
    bool m_available = false;
    QString m_reason;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    pid_t m_child = -1;
};

} // namespace hyt::test
