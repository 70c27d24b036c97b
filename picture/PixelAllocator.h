#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Allocates the memory of picture pixels, with two differences from std::allocator:
// - A pixel made without a value is left unwritten. Whoever sizes a buffer that way writes every
//   pixel next; the reader converts rows into it, so a second pass over the memory is saved.
// - Large buffers start on a 2 MiB boundary and are offered to the kernel for transparent huge
//   pages. First touching fresh memory costs a page fault per 4 KiB page; for a 4096 x 4096
//   picture that is 16384 faults, which can take longer than decoding the file. With huge pages
//   it is 32.
class PixelAllocator
{
public:
    using value_type = std::uint32_t;
    // Containers of pixels only; std::vector asks for its own element type.
    template <typename U>
    struct rebind
    {
        static_assert(std::is_same_v<U, std::uint32_t>, "PixelAllocator allocates pixels only");
        using other = PixelAllocator;
    };

    PixelAllocator() = default;

    std::uint32_t *allocate(std::size_t count);
    void deallocate(std::uint32_t *pixels, std::size_t count) noexcept;

    template <typename U>
    void construct(U *at) noexcept
    {
        ::new (static_cast<void *>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const PixelAllocator &, const PixelAllocator &) = default;
};

using PixelVector = std::vector<std::uint32_t, PixelAllocator>;
