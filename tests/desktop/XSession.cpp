#include "XSession.h"

#include <QByteArray>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts a program with its output thrown away. The child is killed when the test process ends,
// also when it crashes, so that no server outlives its tests. outputFd, when given, becomes the
// child's descriptor 3.
pid_t spawn(std::initializer_list<const char *> arguments, int outputFd = -1)
{
    std::vector<char *> argv;
    for (const char *argument : arguments) {
        argv.push_back(const_cast<char *>(argument));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // Only async-signal-safe calls from here on: the parent may have threads.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(127);
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // The descriptor given is closed on exec unless it becomes 3 here: dup2 leaves that flag
    // behind, and fcntl clears it where the descriptor already is 3.
    if (outputFd == 3) {
        fcntl(3, F_SETFD, 0);
    } else if (outputFd >= 0) {
        dup2(outputFd, 3);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

void stop(pid_t &child)
{
    if (child <= 0) {
        return;
    }
    kill(child, SIGTERM);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    child = -1;
}

} // namespace

XSession::XSession()
{
    startServer();
    if (isRunning()) {
        startWindowManager();
    }
}

XSession::~XSession()
{
    stop(windowManager_);
    stop(server_);
}

void XSession::startServer()
{
    // Xvfb picks a free display itself and writes its number to descriptor 3 once it accepts
    // connections, so neither a guessed number nor a wait is needed.
    std::array<int, 2> pipe{};
    if (pipe2(pipe.data(), O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe for Xvfb");
        return;
    }
    server_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                    pipe[1]);
    close(pipe[1]);
    QByteArray number;
    char byte = 0;
    ssize_t got = 0;
    while ((got = read(pipe[0], &byte, 1)) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || byte == '\n') {
            break;
        }
        number += byte;
    }
    close(pipe[0]);
    if (server_ < 0 || number.isEmpty()) {
        failure_ = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        stop(server_);
        return;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number);
}

void XSession::startWindowManager()
{
    const QByteArray display = display_.toLatin1();
    // openbox takes the display from the environment; the child inherits it from here on.
    qputenv("DISPLAY", display);
    windowManager_ = spawn({"openbox", "--sm-disable"});
}
