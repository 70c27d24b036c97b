#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

ChildProcess::ChildProcess(std::initializer_list<const char *> arguments, int outputFd)
    : ChildProcess(std::vector<const char *>(arguments), outputFd)
{}

ChildProcess::ChildProcess(const std::vector<const char *> &arguments, int outputFd)
{
    std::vector<char *> argv;
    for (const char *argument : arguments) {
        argv.push_back(const_cast<char *>(argument));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ != 0) {
        return;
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

ChildProcess::~ChildProcess()
{
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool ChildProcess::running()
{
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

std::string readFirstLine(int fd)
{
    std::string line;
    char byte = 0;
    ssize_t got = 0;
    while ((got = read(fd, &byte, 1)) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || byte == '\n') {
            break;
        }
        line += byte;
    }
    return line;
}
