/*
 * Each read takes bytes at one shared position and moves it on, so callers must ask for fields in
 * the order they are stored.
 */
#pragma once

#include "picture/PictureErrors.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian fields out of a block of header bytes, never past its end: reading beyond it
// throws the read error.
class LittleEndianReader
{
public:
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint16_t u16()
    {
        // Read in its own statement because the operands of | have no fixed order: bytes 0x34,
        // 0x12 must give 0x1234.
        const auto low = next();
        return static_cast<std::uint16_t>(low | (next() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (std::uint32_t{u16()} << 16);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint8_t u8() { return static_cast<std::uint8_t>(next()); }
    void skip(std::size_t count)
    {
        // pos_ never exceeds the size, so this subtraction cannot wrap, whereas pos_ + count
        // could.
        if (count > bytes_.size() - pos_) {
            throw readError();
        }
        pos_ += count;
    }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    std::uint32_t next()
    {
        if (pos_ >= bytes_.size()) {
            throw readError();
        }
        return bytes_[pos_++];
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};
