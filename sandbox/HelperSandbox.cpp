#include "sandbox/HelperSandbox.h"

#include "core/ProcFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Releases the filter context however confineHelper() leaves.
class FilterContext
{
public:
    FilterContext() : context_(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {}
    ~FilterContext() { seccomp_release(context_); }
    FilterContext(const FilterContext &) = delete;
    FilterContext &operator=(const FilterContext &) = delete;
    scmp_filter_ctx get() const { return context_; }

private:
    scmp_filter_ctx context_;
};

// System calls a helper may make without conditions, each with any arguments: reading and
// writing the descriptors it has (its input, its socket, the pipe or memory file it is given,
// standard error), memory, threads and their synchronisation, time, and ending. Those allowed
// with conditions are in confineHelper(): fcntl, clone, the limits and signals to itself.
//
// Threads need one more thing. Qt converts a large picture on the threads of its pool, and every
// thread it starts makes an event dispatcher, which wakes through a pipe or an eventfd of its own
// (GLib's as Qt's); without one the thread aborts the helper. Both make anonymous kernel objects
// that name no file and reach nothing outside the helper: the only way out remains the socket and
// the pipe the program gave, and the program closes any descriptor the helper sends it. Their
// number is bounded by the helper's descriptor limit.
const int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(pread64),
    SCMP_SYS(readv),
    SCMP_SYS(preadv),
    SCMP_SYS(write),
    SCMP_SYS(writev),
    SCMP_SYS(vmsplice),
    SCMP_SYS(lseek),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(statx),
    SCMP_SYS(close),
    SCMP_SYS(pipe),
    SCMP_SYS(pipe2),
    SCMP_SYS(eventfd2),
    SCMP_SYS(recvmsg),
    SCMP_SYS(sendmsg),
    SCMP_SYS(sendto),
    SCMP_SYS(recvfrom),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    SCMP_SYS(brk),
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(get_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(set_tid_address),
    SCMP_SYS(gettid),
    SCMP_SYS(getpid),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(getrandom),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(getrusage),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
};

bool allow(scmp_filter_ctx context, int call)
{
    return seccomp_rule_add(context, SCMP_ACT_ALLOW, call, 0) == 0;
}

// What threads and the C library do with descriptors they have: read and set close-on-exec and
// the status flags, and copy one closed on exec. Nothing else: a descriptor's owner and signal
// (F_SETOWN, F_SETSIG) with O_ASYNC would have the kernel send any signal to any process of the
// user when the descriptor becomes ready, and leases and notifications signal too.
bool allowDescriptorControl(scmp_filter_ctx context)
{
    for (const int command : {F_GETFD, F_SETFD, F_GETFL, F_DUPFD_CLOEXEC}) {
        if (seccomp_rule_add(context, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 1,
                             SCMP_A1(SCMP_CMP_EQ, static_cast<scmp_datum_t>(command))) != 0) {
            return false;
        }
    }
    return seccomp_rule_add(context, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 2,
                            SCMP_A1(SCMP_CMP_EQ, static_cast<scmp_datum_t>(F_SETFL)),
                            SCMP_A2(SCMP_CMP_MASKED_EQ, static_cast<scmp_datum_t>(O_ASYNC), 0)) ==
           0;
}

// Takes every capability away, in case the helper runs as the superuser without bubblewrap.
bool dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

// The descriptors a helper may hold at once: its own few, and the wake-up pipes of its threads,
// with room to spare.
constexpr rlim_t kHelperDescriptors = 1024;

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// Lowers both limits of the resource to at most value; a limit already lower stays.
bool lowerLimit(int resource, rlim_t value)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) {
        return false;
    }
    const rlim_t hard = std::min(limit.rlim_max, value);
    return setLimit(resource, std::min(limit.rlim_cur, hard), hard);
}

} // namespace

void endWithProgram()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool limitHelperResources(std::uint64_t addressSpaceBytes, unsigned cpuSeconds)
{
    // Beyond the soft CPU limit the kernel sends SIGXCPU, which ends the helper; the hard limit
    // one second later ends it with SIGKILL should it catch the first.
    return setLimit(RLIMIT_AS, addressSpaceBytes, addressSpaceBytes) &&
           setLimit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1) && setLimit(RLIMIT_CORE, 0, 0) &&
           lowerLimit(RLIMIT_NOFILE, kHelperDescriptors);
}

namespace {

// A "Key:  72548 kB" line of /proc/self/status (proc(5)), in bytes; 0 when missing.
std::uint64_t statusBytes(std::string_view status, std::string_view key)
{
    const std::optional<std::string_view> field = procField(status, key);
    std::uint64_t kibibytes = 0;
    if (field) {
        std::from_chars(field->data(), field->data() + field->size(), kibibytes);
    }
    return kibibytes * 1024;
}

} // namespace

std::uint64_t helperAddressSpace()
{
    return statusBytes(readProcFile("/proc/self/status"), "VmSize");
}

int openHelperStatus()
{
    return ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
}

HelperFigures helperFigures(int status)
{
    if (status < 0) {
        return {};
    }
    char text[4096];
    const ssize_t got = ::pread(status, text, sizeof text - 1, 0);
    if (got <= 0) {
        return {};
    }
    const std::string_view read(text, static_cast<std::size_t>(got));
    HelperFigures figures;
    figures.peakMemoryBytes = statusBytes(read, "VmHWM");
    if (const std::optional<std::string_view> threads = procField(read, "Threads")) {
        std::from_chars(threads->data(), threads->data() + threads->size(), figures.threads);
    }
    return figures;
}

bool setHelperAddressSpace(std::uint64_t addressSpaceBytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    return setLimit(RLIMIT_AS, std::min<rlim_t>(addressSpaceBytes, limit.rlim_max), limit.rlim_max);
}

bool confineHelper()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !dropCapabilities()) {
        return false;
    }
    const FilterContext filter;
    scmp_filter_ctx context = filter.get();
    if (!context) {
        return false;
    }
    for (const int call : kAllowed) {
        if (!allow(context, call)) {
            return false;
        }
    }
    // Threads only, never another process: a new thread shares the helper's memory and so its
    // limits; a new process would not be watched.
    const scmp_datum_t threadFlags = CLONE_VM | CLONE_THREAD;
    // clone3 passes its flags in memory, where the filter cannot look: it is refused as unknown,
    // and the C library falls back to clone.
    // The helper's own limits may be read and set (the C library sets them through prlimit64):
    // without capabilities, no hard limit can be raised again.
    return allowDescriptorControl(context) &&
           seccomp_rule_add(context, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                            SCMP_A0(SCMP_CMP_MASKED_EQ, threadFlags, threadFlags)) == 0 &&
           seccomp_rule_add(context, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
           seccomp_rule_add(context, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1,
                            SCMP_A0(SCMP_CMP_EQ, 0)) == 0 &&
           seccomp_rule_add(context, SCMP_ACT_ALLOW, SCMP_SYS(setrlimit), 0) == 0 &&
           seccomp_rule_add(context, SCMP_ACT_ALLOW, SCMP_SYS(getrlimit), 0) == 0 &&
           seccomp_rule_add(context, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                            SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()))) == 0 &&
           seccomp_load(context) == 0;
}
