#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A helper program started to work on outside bytes for the program, and watched by it.
//
// The helper gets two descriptors and nothing else of the program's: descriptor 3 is the input
// it may read (a file opened for reading), descriptor 4 its end of a socket pair of datagrams to
// talk with the program. Its standard input and output are /dev/null; its standard error is the
// program's, for the messages of a crash. Where bubblewrap works, the helper runs inside it, in
// namespaces of its own: no network, no other process, a file system of /usr read-only and
// nothing else; in any case it confines itself further (HelperSandbox.h) before it reads a byte.
class HelperProcess
{
public:
    // How a helper ended.
    struct Ending
    {
        bool exited = false;
        int exitCode = 0;
        // The signal that killed it, or 0.
        int signal = 0;
    };

    // Starts program with arguments; throws std::system_error when it cannot be started.
    HelperProcess(const std::string &program, const std::vector<std::string> &arguments, int input);
    // Kills the helper if it still runs, and waits for it: no helper outlives its object.
    ~HelperProcess();
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // The program's end of the socket pair, non-blocking.
    int socket() const { return socket_; }

    // Ends the helper and every process it started at once (SIGKILL); it is reaped by ending().
    void kill();
    // Waits for the helper to end and tells how, once it has closed its end of the socket or been
    // killed.
    Ending ending();

    // Whether helpers run inside bubblewrap here: it is installed and can make its namespaces.
    // Found out once, by starting it.
    static bool bubblewrapWorks();

private:
    pid_t pid_ = -1;
    int socket_ = -1;
    bool reaped_ = false;
    Ending ending_;
};
