#include "sandbox/HelperProcess.h"

#include "sandbox/HelperSandbox.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const char *const kBubblewrap = "/usr/bin/bwrap";

// bubblewrap's arguments before the helper's own: every namespace of its own, the helper ends
// with the program, no terminal to push input into, no capabilities, and of the file system only
// what running a program needs. A helper outside /usr (in a build folder) sees its own file as
// well.
std::vector<std::string> bubblewrapArguments(const std::string &program)
{
    std::vector<std::string> arguments{
        kBubblewrap, "--unshare-all", "--die-with-parent", "--new-session", "--cap-drop", "ALL",
        // /usr read-only, and the links a merged /usr has.
        "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64",
        "/lib64", "--symlink", "usr/bin", "/bin",
        // The cache the dynamic linker looks libraries up in.
        "--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache",
        // The namespace's own /proc, which shows the helper alone, for its memory figures.
        "--proc", "/proc"};
    if (program.rfind("/usr/", 0) != 0) {
        arguments.insert(arguments.end(), {"--ro-bind", program, program});
    }
    arguments.emplace_back("--");
    return arguments;
}

std::vector<char *> argv(std::vector<std::string> &arguments)
{
    std::vector<char *> pointers;
    for (std::string &argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A copy of a descriptor above the helper's own numbers, closed on exec, so that placing one of
// them cannot close the other.
UniqueFd highCopy(int fd)
{
    constexpr int kFirstFree = 10;
    UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFree));
    if (!copy.valid()) {
        throw std::system_error(errno, std::generic_category(), "fcntl");
    }
    return copy;
}

enum class Errors
{
    Shown,
    Hidden,
};

// Runs the command with the helper's descriptor and returns its process id.
pid_t spawn(std::vector<std::string> command, int socket, Errors errors = Errors::Shown)
{
    const UniqueFd socketCopy = highCopy(socket);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errors == Errors::Hidden) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // dup2() clears close-on-exec on the copy it makes. Every other descriptor is closed in the
    // child, also one that another thread of the program opened without close-on-exec, or
    // opened a moment before it would have set it.
    posix_spawn_file_actions_adddup2(&actions, socketCopy.get(), kHelperSocket);
    posix_spawn_file_actions_addclose(&actions, kHelperSocket - 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, kHelperSocket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The helper starts with no signal blocked and default handlers, whatever the program set.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A process group of its own, which kill() ends whole: bubblewrap runs the helper under a
    // process of its own, which would outlive bubblewrap's first process.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const std::vector<char *> pointers = argv(command);
    const int error =
        ::posix_spawn(&pid, pointers.front(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "posix_spawn");
    }
    return pid;
}

// The spare helper, for the thread that decodes (the program's main thread, as a rule), and the
// thread that starts it. That thread lives as long as the program: the kernel ends the helper
// (PR_SET_PDEATHSIG, bubblewrap's --die-with-parent) when the thread that started it ends, not
// only when the program does.
class Spares
{
public:
    ~Spares()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (starter_.joinable()) {
            starter_.join();
        }
        spare_.reset();
    }

    std::unique_ptr<HelperProcess> take()
    {
        const std::lock_guard lock(mutex_);
        return std::move(spare_);
    }

    void start(const std::string &program)
    {
        {
            const std::lock_guard lock(mutex_);
            if (wanted_ || (spare_ && spare_->serves(program))) {
                return;
            }
            wanted_ = program;
            if (!starter_.joinable()) {
                starter_ = std::thread([this] { startWhenWanted(); });
            }
        }
        wake_.notify_all();
    }

    HelperProcess::Spare state(const std::string &program)
    {
        const std::lock_guard lock(mutex_);
        if (wanted_ == program) {
            return HelperProcess::Spare::Starting;
        }
        if (!spare_ || spare_->program() != program) {
            return HelperProcess::Spare::None;
        }
        return spare_->serves(program) ? HelperProcess::Spare::Ready : HelperProcess::Spare::Gone;
    }

    // Waits for a start under way, then ends the spare.
    void drop()
    {
        std::unique_ptr<HelperProcess> spare;
        std::unique_lock lock(mutex_);
        started_.wait(lock, [this] { return !wanted_; });
        spare = std::move(spare_);
    }

private:
    void startWhenWanted()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || wanted_; });
            if (stopping_) {
                return;
            }
            const std::string program = *wanted_;
            lock.unlock();
            std::unique_ptr<HelperProcess> fresh;
            try {
                fresh = std::make_unique<HelperProcess>(program);
            } catch (const std::system_error &) {
                // The next picture starts its own, and says so if it cannot.
            }
            lock.lock();
            if (!spare_ || !spare_->serves(program)) {
                std::swap(spare_, fresh);
            }
            wanted_.reset();
            // A helper that is not needed is ended outside the lock.
            lock.unlock();
            fresh.reset();
            started_.notify_all();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable started_;
    std::unique_ptr<HelperProcess> spare_;
    // The program of a spare to start, while one is to be started.
    std::optional<std::string> wanted_;
    bool stopping_ = false;
    std::thread starter_;
};

Spares g_spares;

} // namespace

int HelperProcess::Ending::helperSignal() const
{
    // bubblewrap's own process ends with 128 + the signal that ended the helper (bwrap(1)).
    constexpr int kSignalledExit = 128;
    if (signal != 0) {
        return signal;
    }
    return exited && exitCode > kSignalledExit && exitCode < kSignalledExit + NSIG
               ? exitCode - kSignalledExit
               : 0;
}

HelperProcess::HelperProcess(const std::string &program) : program_(program)
{
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    UniqueFd ours(pair[0]);
    const UniqueFd helpers(pair[1]);
    std::vector<std::string> command;
    if (bubblewrapWorks()) {
        command = bubblewrapArguments(program);
    }
    command.push_back(program);
    pid_ = spawn(std::move(command), helpers.get());
    socket_ = std::move(ours);
    ::fcntl(socket_.get(), F_SETFL, ::fcntl(socket_.get(), F_GETFL) | O_NONBLOCK);
    ended_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
}

HelperProcess::~HelperProcess()
{
    kill();
    ending();
}

void HelperProcess::kill()
{
    if (!reaped_) {
        ::kill(-pid_, SIGKILL);
    }
}

bool HelperProcess::reap(bool wait)
{
    if (reaped_) {
        return true;
    }
    int status = 0;
    pid_t got = -1;
    do {
        got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        return false;
    }
    reaped_ = true;
    ended_.reset();
    if (got == pid_) {
        ending_.exited = WIFEXITED(status);
        ending_.exitCode = ending_.exited ? WEXITSTATUS(status) : 0;
        ending_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return true;
}

std::optional<HelperProcess::Ending> HelperProcess::endedYet()
{
    if (reap(false)) {
        return ending_;
    }
    return std::nullopt;
}

std::optional<HelperProcess::Ending> HelperProcess::awaitEnd(int milliseconds)
{
    if (!reap(false) && milliseconds > 0) {
        // The pidfd turns readable as the helper ends; without one, a few short sleeps.
        if (ended_.valid()) {
            pollfd end{ended_.get(), POLLIN, 0};
            ::poll(&end, 1, milliseconds);
        } else {
            constexpr int kStepMilliseconds = 5;
            for (int waited = 0; waited < milliseconds && !reap(false);
                 waited += kStepMilliseconds) {
                ::usleep(kStepMilliseconds * 1000);
            }
        }
    }
    return endedYet();
}

HelperProcess::Ending HelperProcess::ending()
{
    reap(true);
    return ending_;
}

bool HelperProcess::serves(const std::string &program) const
{
    // A spare has nothing to say before its request: anything to read means it has gone.
    pollfd state{socket_.get(), POLLIN, 0};
    return program_ == program && !reaped_ && ::poll(&state, 1, 0) == 0;
}

std::unique_ptr<HelperProcess> HelperProcess::take(const std::string &program)
{
    std::unique_ptr<HelperProcess> spare = g_spares.take();
    if (spare && spare->serves(program)) {
        return spare;
    }
    spare.reset();
    return std::make_unique<HelperProcess>(program);
}

void HelperProcess::startSpare(const std::string &program)
{
    g_spares.start(program);
}

void HelperProcess::dropSpare()
{
    g_spares.drop();
}

HelperProcess::Spare HelperProcess::spare(const std::string &program)
{
    return g_spares.state(program);
}

bool HelperProcess::bubblewrapWorks()
{
    static const bool works = [] {
        if (::access(kBubblewrap, X_OK) != 0) {
            return false;
        }
        std::vector<std::string> command = bubblewrapArguments("/usr/bin/true");
        command.emplace_back("/usr/bin/true");
        try {
            const pid_t pid = spawn(std::move(command), STDIN_FILENO, Errors::Hidden);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } catch (const std::system_error &) {
            return false;
        }
    }();
    return works;
}
