// The helper's allocation functions: the C library's own, noting when one fails. Defined in the
// helper program, they stand in for the C library's for every library the helper uses, Qt's and
// the decoders' included.

#include "decoder/AllocationWatch.h"

#include <atomic>
#include <cstddef>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *memory, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<bool> g_failed{false};

void *noted(void *memory, std::size_t size)
{
    if (!memory && size != 0) {
        g_failed.store(true, std::memory_order_relaxed);
    }
    return memory;
}

} // namespace

bool allocationFailed()
{
    return g_failed.load(std::memory_order_relaxed);
}

extern "C" {

void *malloc(std::size_t size)
{
    return noted(__libc_malloc(size), size);
}

void *calloc(std::size_t count, std::size_t size)
{
    return noted(__libc_calloc(count, size), count * size);
}

void *realloc(void *memory, std::size_t size)
{
    return noted(__libc_realloc(memory, size), size);
}

void *memalign(std::size_t alignment, std::size_t size)
{
    return noted(__libc_memalign(alignment, size), size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return noted(__libc_memalign(alignment, size), size);
}

int posix_memalign(void **memory, std::size_t alignment, std::size_t size)
{
    void *got = noted(__libc_memalign(alignment, size), size);
    if (!got && size != 0) {
        return 12; // ENOMEM
    }
    *memory = got;
    return 0;
}
}
