// What a decoder taken over by a hostile file can do once the helper has confined itself, where
// bubblewrap is missing or user namespaces are off, so that the system-call filter and the limits
// are all there is: every way out below is tried against the real confineHelper(), each in a
// child process of its own, against a victim of its own, a process of the same user that does
// nothing but wait. Each attempt must fail and leave the victim alive.

#include "sandbox/HelperSandbox.h"
#include "tests/support/RowName.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/io_uring.h>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How a child tells the test what came of its attempt: exit codes that neither a program it
// managed to start nor a crash would give.
enum Outcome : int
{
    Refused = 10,
    Succeeded = 11,
    NotConfined = 12,
};

struct EscapeRow
{
    std::string name;
    // Tries to reach outside; true when the call the filter should stop went through.
    bool (*attempt)(pid_t victim);
};

void PrintTo(const EscapeRow &row, std::ostream *out)
{
    *out << row.name;
}

bool refused(long result)
{
    return result < 0 && errno == EPERM;
}

// A pipe whose owner is the victim, whose signal is SIGKILL and which signals when it can be
// read: the kernel then kills the owner as soon as a byte is written.
bool signalThroughDescriptorOwner(pid_t victim)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const bool owner = ::fcntl(ends[0], F_SETOWN, victim) == 0;
    const bool signal = ::fcntl(ends[0], F_SETSIG, SIGKILL) == 0;
    const bool async = ::fcntl(ends[0], F_SETFL, O_ASYNC | O_NONBLOCK) == 0;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(ends[1], &byte, 1);
    return owner || signal || async;
}

// The owner set the other way (F_SETOWN_EX), and the other commands that have the kernel signal
// the helper's chosen process: a lease, and notes of changes to a folder.
bool signalThroughOtherCommands(pid_t victim)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const f_owner_ex owner{F_OWNER_PID, victim};
    return !refused(::fcntl(ends[0], F_SETOWN_EX, &owner)) ||
           !refused(::fcntl(ends[0], F_SETLEASE, F_RDLCK)) ||
           !refused(::fcntl(ends[0], F_NOTIFY, DN_MODIFY));
}

bool killVictim(pid_t victim)
{
    return !refused(::kill(victim, SIGKILL));
}

bool tgkill(pid_t victim)
{
    return !refused(::syscall(SYS_tgkill, victim, victim, SIGKILL));
}

bool ptraceAttach(pid_t victim)
{
    return !refused(::ptrace(PTRACE_ATTACH, victim, nullptr, nullptr));
}

bool readOthersMemory(pid_t victim)
{
    int value = 0;
    const iovec local{&value, sizeof value};
    const iovec remote{&value, sizeof value};
    return !refused(::process_vm_readv(victim, &local, 1, &remote, 1, 0));
}

bool openFile(pid_t)
{
    return !refused(::open("/etc/passwd", O_RDONLY | O_CLOEXEC));
}

bool createFile(pid_t)
{
    return !refused(::creat("/tmp/vrell-confinement-test", 0600));
}

bool openSocket(pid_t)
{
    return !refused(::socket(AF_INET, SOCK_STREAM, 0)) ||
           !refused(::socket(AF_UNIX, SOCK_STREAM, 0));
}

bool forkProcess(pid_t)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    return !refused(child);
}

bool newProcessThroughClone(pid_t)
{
    // A thread's flags without CLONE_THREAD make a process: refused.
    return !refused(::syscall(SYS_clone, CLONE_VM | SIGCHLD, nullptr, nullptr, nullptr, 0));
}

bool execute(pid_t)
{
    char *const arguments[] = {const_cast<char *>("/bin/true"), nullptr};
    return !refused(::execve("/bin/true", arguments, nullptr));
}

bool memoryFile(pid_t)
{
    return !refused(::syscall(SYS_memfd_create, "file", 0));
}

bool ioUring(pid_t)
{
    io_uring_params parameters{};
    return !refused(::syscall(SYS_io_uring_setup, 4, &parameters));
}

bool userFaults(pid_t)
{
    return !refused(::syscall(SYS_userfaultfd, O_CLOEXEC));
}

const EscapeRow kRows[] = {
    {"SignalThroughDescriptorOwner", signalThroughDescriptorOwner},
    {"SignalThroughOtherCommands", signalThroughOtherCommands},
    {"Kill", killVictim},
    {"Tgkill", tgkill},
    {"PtraceAttach", ptraceAttach},
    {"ReadOthersMemory", readOthersMemory},
    {"OpenFile", openFile},
    {"CreateFile", createFile},
    {"OpenSocket", openSocket},
    {"Fork", forkProcess},
    {"NewProcessThroughClone", newProcessThroughClone},
    {"Execute", execute},
    {"MemoryFile", memoryFile},
    {"IoUring", ioUring},
    {"UserFaults", userFaults},
};

// A child that does only what the helper does before it decodes, then tries the way out. It leaves
// through _exit(): the sanitizers' work at exit is no business of the confined process.
int tryFromConfinedChild(const EscapeRow &row, pid_t victim)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!confineHelper()) {
            ::_exit(NotConfined);
        }
        ::_exit(row.attempt(victim) ? Succeeded : Refused);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Escape : public testing::TestWithParam<EscapeRow>
{};

TEST_P(Escape, IsRefusedAndTheVictimLives)
{
    const pid_t victim = ::fork();
    ASSERT_GE(victim, 0);
    if (victim == 0) {
        for (;;) {
            ::pause();
        }
    }
    // A signal through a descriptor would arrive as soon as the byte is written; the confined
    // child is gone by the time the test looks.
    EXPECT_EQ(tryFromConfinedChild(GetParam(), victim), Refused);
    int status = 0;
    EXPECT_EQ(::waitpid(victim, &status, WNOHANG), 0) << "the victim was ended";
    ::kill(victim, SIGKILL);
    ::waitpid(victim, &status, 0);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, Escape, testing::ValuesIn(kRows), RowName());

// What a helper's threads and its C library need of descriptors stays allowed, or decoding would
// fail in the sandbox.
TEST(Confinement, KeepsWhatThreadsNeedOfDescriptors)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!confineHelper()) {
            ::_exit(NotConfined);
        }
        int ends[2];
        const bool allowed =
            ::pipe2(ends, O_CLOEXEC) == 0 && ::fcntl(ends[0], F_GETFD) == FD_CLOEXEC &&
            ::fcntl(ends[0], F_SETFD, 0) == 0 && ::fcntl(ends[0], F_GETFL) >= 0 &&
            ::fcntl(ends[0], F_SETFL, O_NONBLOCK) == 0 && ::fcntl(ends[0], F_DUPFD_CLOEXEC, 0) >= 0;
        ::_exit(allowed ? Succeeded : Refused);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), Succeeded) << "a call threads need was refused";
}

} // namespace
