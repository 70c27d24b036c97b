#include "picture/PixelAllocator.h"

#include <map>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace {

// The size of a transparent huge page on x86-64 and of the usual one on 64-bit ARM.
constexpr std::size_t kHugePageSize = std::size_t{2} * 1024 * 1024;

bool isLarge(std::size_t count)
{
    return count >= kHugePageSize / sizeof(std::uint32_t);
}

// Mapped memory on its way into a vector: the next allocation of exactly its size on this thread
// takes it instead of new memory.
struct PendingMapping
{
    std::uint32_t *pixels = nullptr;
    std::size_t count = 0;
    std::size_t bytes = 0;
};
thread_local PendingMapping g_pending;

// The mappings that vectors hold, with their lengths, for unmapping them. Vectors of pixels may be
// freed on another thread than the one that made them (a recording's copies).
std::mutex g_mappingsMutex;
std::map<const std::uint32_t *, std::size_t> g_mappings;

// Unmaps pixels if they are a mapping a vector adopted.
bool releaseMapping(std::uint32_t *pixels)
{
    std::size_t bytes = 0;
    {
        const std::lock_guard lock(g_mappingsMutex);
        const auto found = g_mappings.find(pixels);
        if (found == g_mappings.end()) {
            return false;
        }
        bytes = found->second;
        g_mappings.erase(found);
    }
    ::munmap(pixels, bytes);
    return true;
}

} // namespace

std::uint32_t *PixelAllocator::allocate(std::size_t count)
{
    if (count > std::size_t(-1) / sizeof(std::uint32_t) - kHugePageSize) {
        throw std::bad_alloc();
    }
    if (!isLarge(count)) {
        return static_cast<std::uint32_t *>(::operator new(count * sizeof(std::uint32_t)));
    }
    if (g_pending.pixels && g_pending.count == count) {
        std::uint32_t *pixels = std::exchange(g_pending.pixels, nullptr);
        const std::lock_guard lock(g_mappingsMutex);
        g_mappings.emplace(pixels, g_pending.bytes);
        return pixels;
    }
    // Whole huge pages, so that the advice covers the end of the buffer too.
    const std::size_t bytes =
        (count * sizeof(std::uint32_t) + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    void *memory = ::operator new (bytes, std::align_val_t{kHugePageSize});
    // Only advice: where huge pages are off, the memory works all the same.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return static_cast<std::uint32_t *>(memory);
}

void PixelAllocator::deallocate(std::uint32_t *pixels, std::size_t count) noexcept
{
    if (!isLarge(count)) {
        ::operator delete(pixels);
        return;
    }
    if (releaseMapping(pixels)) {
        return;
    }
    ::operator delete (pixels, std::align_val_t{kHugePageSize});
}

PixelVector adoptMappedPixels(std::uint32_t *mapping, std::size_t count, std::size_t mappedBytes)
{
    if (!isLarge(count)) {
        PixelVector pixels(mapping, mapping + count);
        ::munmap(mapping, mappedBytes);
        return pixels;
    }
    g_pending = {mapping, count, mappedBytes};
    // Made without values, the pixels are not written: the vector's memory is the mapping as the
    // other process left it.
    PixelVector pixels(count);
    g_pending = {};
    return pixels;
}
