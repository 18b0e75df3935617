#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Widgets on a real X display with a real window manager (the web view, the
// pointer's tooltips): the display has to exist before the QApplication does,
// so each such test executable brings up its own Xvfb and icewm first.

namespace {

// Starts a program whose end is tied to ours; -1 when it cannot be started.
pid_t startChild(const std::vector<std::string> &command, int keepFd = -1)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        if (keepFd != STDOUT_FILENO)
            ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    std::vector<char *> argv;
    for (const std::string &part : command)
        argv.push_back(const_cast<char *>(part.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void stopChild(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Xvfb picks a free display and writes its number to the pipe once it accepts clients.
std::string startServer(pid_t &server)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    server = startChild({"Xvfb", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-displayfd", std::to_string(fds[1])},
                        fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&wait, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    return number.empty() ? std::string() : ':' + number;
}

bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

// Private runtime folders and no proxy: every load stays on this machine.
void prepareEnvironment(const std::string &display, const QByteArray &runtime)
{
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const char *proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        ::unsetenv(proxy);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (listingOnly(argc, argv))
        return RUN_ALL_TESTS();

    pid_t server = -1;
    const std::string display = startServer(server);
    if (display.empty()) {
        std::fprintf(stderr, "could not start Xvfb (Debian package xvfb)\n");
        stopChild(server);
        return 1;
    }
    QTemporaryDir runtime;
    if (!runtime.isValid()) {
        stopChild(server);
        return 1;
    }
    prepareEnvironment(display, runtime.path().toLocal8Bit());
    const pid_t windowManager = startChild({"icewm"});

    int result = 1;
    {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    stopChild(windowManager);
    stopChild(server);
    return result;
}
