// Linked into a second build of the decoding helper: the machine it runs on has 64 processors, as
// far as the helper and Qt can tell. Their calls that ask which processors the process may run
// on, and that change them, find these definitions before the C library's; the real machine's
// processors stay as they are. The helper is otherwise the real one, run in the real sandbox.

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sched.h>

namespace {

constexpr std::size_t kProcessors = 64;

std::mutex mutex;

// The processors the process may run on; made on first use, which may come before the static
// objects of this file are made.
cpu_set_t &mask()
{
    static cpu_set_t allowed = [] {
        cpu_set_t all;
        CPU_ZERO(&all);
        for (std::size_t cpu = 0; cpu < kProcessors; ++cpu) {
            CPU_SET(cpu, &all);
        }
        return all;
    }();
    return allowed;
}

// Should these definitions not be the ones Qt reaches, every decoding fails loudly, rather than
// the test passing on the few processors of the machine it runs on.
[[gnu::constructor]] void checkQtSeesThem()
{
    if (QThread::idealThreadCount() != static_cast<int>(kProcessors)) {
        std::fprintf(stderr, "many processors: Qt sees %d processors, not %zu\n",
                     QThread::idealThreadCount(), kProcessors);
        std::abort();
    }
}

} // namespace

// As the C library's: 0 on success, and the bytes beyond the mask cleared.
extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t *set)
{
    const std::lock_guard lock(mutex);
    std::memset(static_cast<void *>(set), 0, size);
    std::memcpy(static_cast<void *>(set), &mask(), std::min(size, sizeof(cpu_set_t)));
    return 0;
}

// Keeps the processors asked for among the 64.
extern "C" int sched_setaffinity(pid_t, size_t size, const cpu_set_t *set)
{
    const std::lock_guard lock(mutex);
    cpu_set_t asked;
    CPU_ZERO(&asked);
    std::memcpy(&asked, set, std::min(size, sizeof asked));
    cpu_set_t kept;
    CPU_ZERO(&kept);
    for (std::size_t cpu = 0; cpu < kProcessors; ++cpu) {
        if (CPU_ISSET(cpu, &asked)) {
            CPU_SET(cpu, &kept);
        }
    }
    if (CPU_COUNT(&kept) == 0) {
        errno = EINVAL;
        return -1;
    }
    mask() = kept;
    return 0;
}
