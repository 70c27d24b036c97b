/*
 * Keeps a 64 KiB buffer whose unread bytes lie between pos_ and end_; the header's take() calls
 * refill() only when fewer of them are left than it needs.
 */
#include "storage/ChunkedInput.h"

#include "picture/PictureErrors.h"
#include "storage/ByteSource.h"

#include <algorithm>
#include <span>

namespace {

// The size of a chunk: far more than any code needs.
constexpr std::size_t kChunkBytes = 64 * 1024;

} // namespace

ChunkedInput::ChunkedInput(ByteSource &source) : source_(source), buffer_(kChunkBytes) {}

bool ChunkedInput::atEnd() const
{
    return pos_ == end_ && source_.remaining() == 0;
}

void ChunkedInput::refill(std::size_t count)
{
    const std::size_t left = end_ - pos_;
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    // With 10 bytes left over, at most 65526 more are asked for, so the buffer cannot overflow.
    const std::size_t more =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes - left, source_.remaining()));
    if (left + more < count) {
        throw readError();
    }
    const std::span<std::uint8_t> piece(buffer_.data() + left, more);
    source_.read({&piece, 1});
    pos_ = 0;
    end_ = left + more;
}
