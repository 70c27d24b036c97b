#include "picture/PixelAllocator.h"

#include <sys/mman.h>

namespace {

// The size of a transparent huge page on x86-64 and of the usual one on 64-bit ARM.
constexpr std::size_t kHugePageSize = std::size_t{2} * 1024 * 1024;

bool isLarge(std::size_t count)
{
    return count >= kHugePageSize / sizeof(std::uint32_t);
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
    ::operator delete (pixels, std::align_val_t{kHugePageSize});
}
