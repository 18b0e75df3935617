/*
 * Sets up a second system account and forks a child that drops to it. The constructor either fills
 * in the account's ids or leaves a reason, and run() forks only after the first outcome. m_child
 * ties the rest together: it is above zero from the fork until wait() reaps the child, so one
 * child exists at a time and the destructor knows whether one is left to kill.
 */
#include "support/OtherLocalUser.h"

#include <QProcess>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hyt::test {

namespace {

const char kAccount[] = "hyt-other";

} // namespace

OtherLocalUser::OtherLocalUser()
{
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("only root can make a second local user and act as it");
        return;
    }
    if (!::getpwnam(kAccount)) {
        QProcess useradd;
        useradd.setProcessChannelMode(QProcess::MergedChannels);
        useradd.start(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                                  QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                                  QString::fromLatin1(kAccount)});
        useradd.waitForFinished(30000);
        // A twin test may have made it meanwhile: the account is what counts.
        if (!::getpwnam(kAccount)) {
            m_reason = QStringLiteral("useradd failed: ") + QString::fromLocal8Bit(useradd.readAll());
            return;
        }
    }
    const passwd *account = ::getpwnam(kAccount);
    m_uid = account->pw_uid;
    m_gid = account->pw_gid;
    m_available = true;
}

OtherLocalUser::~OtherLocalUser()
{
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        wait();
    }
}

bool OtherLocalUser::run(const std::function<int()> &body)
{
    if (!m_available || m_child > 0)
        return false;
    m_child = ::fork();
    if (m_child == 0) {
        // Groups and gid go first: once setuid has given up root, neither could be changed. Exit
        // code 125 marks a failed change, before body runs.
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0)
            ::_exit(125);
        ::_exit(body());
    }
    return m_child > 0;
}

int OtherLocalUser::wait()
{
    if (m_child <= 0)
        return -1;
    int status = 0;
    const pid_t ended = ::waitpid(m_child, &status, 0);
    // Cleared even when waitpid fails, so that run() can fork again.
    m_child = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace hyt::test
