/*
 * Serves reads from memory the caller holds: bytes_ is the unread tail of all_, and moving forward
 * just shortens it. take() returns a view into that memory, while read() copies into the caller's
 * pieces. rewind() cuts a new tail from all_, so it can go either way.
 */
#include "storage/MemorySource.h"

#include "picture/PictureErrors.h"

#include <algorithm>

std::span<const std::uint8_t> MemorySource::take(std::size_t count)
{
    if (count > bytes_.size()) {
        throw readError();
    }
    const std::span<const std::uint8_t> taken = bytes_.first(count);
    bytes_ = bytes_.subspan(count);
    return taken;
}

void MemorySource::read(std::span<const std::span<std::uint8_t>> pieces)
{
    std::size_t total = 0;
    for (const auto &piece : pieces) {
        total += piece.size();
    }
    // Checked for the whole batch first, so that a failed read copies nothing.
    if (total > bytes_.size()) {
        throw readError();
    }
    for (const auto &piece : pieces) {
        const std::span<const std::uint8_t> bytes = take(piece.size());
        std::copy(bytes.begin(), bytes.end(), piece.begin());
    }
}

void MemorySource::skip(std::uint64_t count)
{
    if (count > bytes_.size()) {
        throw readError();
    }
    bytes_ = bytes_.subspan(static_cast<std::size_t>(count));
}

void MemorySource::rewind(std::uint64_t offset)
{
    // An offset past the end is clamped: 12 in a file of 10 bytes leaves nothing to read.
    bytes_ = all_.subspan(static_cast<std::size_t>(std::min<std::uint64_t>(offset, all_.size())));
}
