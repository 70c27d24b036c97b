#pragma once

#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <vector>

// A program that a test starts beside itself, such as a display server, with its output thrown
// away. It is stopped when this object goes, and killed when the test process ends, also when it
// crashes, so that it never outlives its tests.
class ChildProcess
{
public:
    // outputFd, when given, becomes the child's descriptor 3.
    explicit ChildProcess(std::initializer_list<const char *> arguments, int outputFd = -1);
    explicit ChildProcess(const std::vector<const char *> &arguments, int outputFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Whether the program was started; it may have ended since.
    bool started() const { return pid_ > 0; }
    // Whether the program still runs.
    bool running();

private:
    pid_t pid_ = -1;
};

// Reads what a child writes to the reading end of a pipe, fd, up to the end of the first line,
// which is left out; what there is when the child closes the pipe or ends without one.
std::string readFirstLine(int fd);
