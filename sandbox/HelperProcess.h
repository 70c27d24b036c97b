#pragma once

#include "core/UniqueFd.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// A helper program started to work on outside bytes for the program, and watched by it.
//
// The helper gets one descriptor and nothing else of the program's, whatever other threads of the
// program hold open at the time it starts: descriptor 4, its end of a
// socket pair of datagrams to talk with the program, over which the input it may read comes with
// the request (HelperMessage.h). Its standard input and output are /dev/null; its standard error
// is the program's, for the messages of a crash. Where bubblewrap works, the helper runs inside it,
// in namespaces of its own: no network, no other process, a file system of /usr read-only and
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

        // The signal that ended the helper itself, or 0: also when bubblewrap ran it and passed
        // its end on as the exit code 128 + the signal.
        int helperSignal() const;
    };

    // Starts program; throws std::system_error when it cannot be started.
    explicit HelperProcess(const std::string &program);
    // Kills the helper if it still runs, and waits for it: no helper outlives its object.
    ~HelperProcess();
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // The helper's program, as it was started.
    const std::string &program() const { return program_; }
    // The program's end of the socket pair, non-blocking.
    int socket() const { return socket_.get(); }

    // Ends the helper and every process it started at once (SIGKILL); it is reaped by ending().
    void kill();
    // How the helper ended, once it has; nothing while it runs. Never waits.
    std::optional<Ending> endedYet();
    // Waits up to milliseconds for the helper to end: one that has closed its socket is, as a
    // rule, in the middle of ending. Tells how it ended; nothing if it still runs.
    std::optional<Ending> awaitEnd(int milliseconds);
    // Waits for the helper to end and tells how. Only for a helper that has ended or been killed:
    // one that closed its socket and runs on would be waited for for ever.
    Ending ending();

    // Whether this is a helper of program that has not ended nor closed its socket: one a spare
    // may be taken for.
    bool serves(const std::string &program) const;

    // A helper of program for one request: the spare one if it is there and alive, else one
    // started now. Throws std::system_error when none can be started.
    //
    // Starting a helper (bubblewrap's namespaces, loading the helper's libraries) takes a few tens
    // of milliseconds, more than decoding a small picture: a spare started while the program is
    // idle takes that off the next picture's time.
    static std::unique_ptr<HelperProcess> take(const std::string &program);
    // Starts a spare helper of program unless one is there already, on a thread of its own: the
    // caller never waits for bubblewrap or the helper's libraries. The spare waits for its
    // request and takes nothing but its start's memory and no CPU time meanwhile; it ends with
    // the program.
    static void startSpare(const std::string &program);
    // Ends the spare, once a start under way is over.
    static void dropSpare();
    // What is kept ahead of need for program: nothing (or a spare of another program), a spare
    // being started, one that a request would take, or one that has ended or closed its socket,
    // which none will. Never waits.
    enum class Spare
    {
        None,
        Starting,
        Ready,
        Gone,
    };
    static Spare spare(const std::string &program);

    // Whether helpers run inside bubblewrap here: it is installed and can make its namespaces.
    // Found out once, by starting it; the first spare's thread finds it out ahead of need.
    static bool bubblewrapWorks();

private:
    // Reaps the helper if it has ended, waiting for it or not; true once it is reaped.
    bool reap(bool wait);

    std::string program_;
    pid_t pid_ = -1;
    UniqueFd socket_;
    // Readable once the helper has ended (a pidfd); invalid where the system has none.
    UniqueFd ended_;
    bool reaped_ = false;
    Ending ending_;
};
