/*
 * Fills a new memory file with the parts in order, and returns an invalid descriptor if creating
 * it or any write fails.
 */
#include "storage/MemoryFile.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

UniqueFd memoryFileOf(const char *name, std::initializer_list<std::span<const std::byte>> parts)
{
    UniqueFd file(::memfd_create(name, MFD_CLOEXEC));
    off_t offset = 0;
    for (std::span<const std::byte> part : parts) {
        // A write may take less than it is given.
        while (file.valid() && !part.empty()) {
            // pwrite() leaves the descriptor's own position at 0, so whoever reads from it starts
            // at the first byte.
            const ssize_t wrote = ::pwrite(file.get(), part.data(), part.size(), offset);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                file.reset();
                break;
            }
            part = part.subspan(static_cast<std::size_t>(wrote));
            offset += wrote;
        }
    }
    return file;
}
