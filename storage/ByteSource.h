#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The bytes of a bitmap file, handed out front to back. The reader asks for the pixel rows a
// block at a time, so a file never has to be held in memory whole.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // The next count bytes. Throws the read error, having consumed nothing, when fewer are left.
    // The view stays valid until the next call.
    virtual std::span<const std::uint8_t> take(std::size_t count) = 0;
    // Copies the next bytes into pieces, filling one after the other, with the same error as
    // take(). Pixel rows come this way, a batch at a time, straight into the picture's memory.
    virtual void read(std::span<const std::span<std::uint8_t>> pieces) = 0;
    // Passes over the next count bytes, with the same error as take().
    virtual void skip(std::uint64_t count) = 0;
    // How many bytes are left to read.
    virtual std::uint64_t remaining() const = 0;
    // How many bytes have been read or passed over so far.
    virtual std::uint64_t offset() const = 0;
    // Goes back to an offset reached before, so that the same bytes can be read again.
    virtual void rewind(std::uint64_t offset) = 0;

protected:
    ByteSource() = default;
    ByteSource(const ByteSource &) = default;
    ByteSource &operator=(const ByteSource &) = default;
};
