#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

// Bits written into bytes from the least significant bit of each byte up, and a number of several
// bits with its least significant bit first: the order in which a WebP lossless bitstream is read
// (RFC 9649, section 3.1, "ReadBits").
class BitWriter
{
public:
    // Writes the count lowest bits of bits; count is at most 32.
    void write(std::uint32_t bits, int count)
    {
        assert(count >= 0 && count <= kMaxBitsAtOnce);
        assert(count == kMaxBitsAtOnce || (bits >> count) == 0);
        pending_ |= std::uint64_t{bits} << pendingCount_;
        pendingCount_ += count;
        while (pendingCount_ >= kByteBits) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xffu));
            pending_ >>= kByteBits;
            pendingCount_ -= kByteBits;
        }
    }

    // The bytes written, the last one filled up with zero bits.
    std::vector<std::uint8_t> finish();

private:
    static constexpr int kMaxBitsAtOnce = 32;
    static constexpr int kByteBits = 8;

    std::vector<std::uint8_t> bytes_;
    std::uint64_t pending_ = 0; // fewer than kByteBits bits between two writes
    int pendingCount_ = 0;
};
