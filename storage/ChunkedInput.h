#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSource;

// A stream's bytes, read from the source a chunk at a time: few reads for a long stream, little
// memory. What one code needs is always contiguous: a short remainder moves to the front before
// the next chunk is read behind it.
class ChunkedInput
{
public:
    explicit ChunkedInput(ByteSource &source);

    // The next count bytes, count no more than a chunk. Throws the read error when the source
    // ends first. The bytes stay valid until the next call.
    const std::uint8_t *take(std::size_t count)
    {
        if (end_ - pos_ < count) {
            refill(count);
        }
        const std::uint8_t *bytes = buffer_.data() + pos_;
        pos_ += count;
        return bytes;
    }
    // Whether every byte of the source has been taken.
    bool atEnd() const;

private:
    void refill(std::size_t count);

    ByteSource &source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};
