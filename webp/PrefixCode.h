#pragma once

#include "webp/BitWriter.h"

#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

// A prefix code of one of the alphabets of a WebP lossless image (RFC 9649, section 3.7): made from
// how often each symbol is written, so that frequent symbols take few bits, and canonical, so that
// the decoder rebuilds it from the symbols' code lengths alone.
class PrefixCode
{
public:
    // The longest code the format allows for the symbols of an image (RFC 9649, section 3.7.2.1.2:
    // code lengths 0 to 15).
    static constexpr int kMaxCodeLength = 15;

    // counts holds how often each symbol of the alphabet is written; its size is the alphabet's.
    // No code is longer than maxLength bits.
    explicit PrefixCode(std::span<const std::uint32_t> counts, int maxLength = kMaxCodeLength);

    // Writes how the code is made, as the decoder reads it ahead of the pixels: a simple code for
    // one or two symbols below 256 (and for an alphabet of which nothing is written), the code
    // lengths otherwise.
    void writeDescription(BitWriter &out) const;

    // Writes symbol, which was counted. The only symbol of a code takes no bits: the decoder
    // knows it without reading any.
    void writeSymbol(BitWriter &out, std::size_t symbol) const
    {
        assert(lengths_[symbol] > 0);
        if (!isSingleSymbol_) {
            out.write(codes_[symbol], lengths_[symbol]);
        }
    }

    // The code length of symbol; 0 for a symbol not used.
    int length(std::size_t symbol) const { return lengths_[symbol]; }

private:
    void writeCodeLengths(BitWriter &out) const;

    std::vector<std::uint8_t> lengths_;
    // Each code with its bits in the order in which they are written, first bit lowest.
    std::vector<std::uint16_t> codes_;
    std::vector<std::size_t> used_; // the symbols of nonzero length, in order
    bool isSingleSymbol_ = false;
};
