#include "webp/SparseFrame.h"

#include "webp/BitWriter.h"
#include "webp/PrefixCode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

// The layout is RFC 9649 (WebP Image Format), section 3: the header of section 3.2, no transforms
// (3.5), no colour cache and a single group of five prefix codes (3.7.2.2), then the pixels coded
// as literals and backward references (3.6).

namespace {

constexpr std::uint32_t kSignature = 0x2f;
constexpr int kSignatureBits = 8;
constexpr int kSizeBits = 14;
constexpr int kVersionBits = 3;

// A transparent pixel: blended onto the canvas, it leaves the canvas as it was.
constexpr std::uint32_t kTransparent = 0;

// The five alphabets of a prefix code group: green together with the length prefixes of backward
// references (and colour cache indices, unused here), red, blue, alpha and distance prefixes.
constexpr std::size_t kLiteralSymbols = 256;
constexpr std::size_t kLengthPrefixes = 24;
constexpr std::size_t kGreenSymbols = kLiteralSymbols + kLengthPrefixes;
constexpr std::size_t kDistancePrefixes = 40;

// The longest backward reference.
constexpr std::size_t kLongestCopy = 4096;
// Distance code 2 is the pixel just before, (1, 0) in the map of the neighbourhood (RFC 9649,
// section 3.6.2.2); as the value 2 of a prefix coding it is prefix 1 with no extra bits.
constexpr std::size_t kPixelBeforePrefix = 1;

// How a length or distance value is written: its prefix, then extra bits as they are (RFC 9649,
// section 3.6.2.1). Values 1 to 4 are prefixes 0 to 3; above, the prefix holds the position of the
// highest bit of value - 1 and the bit below it, and the extra bits are the bits below those two.
struct PrefixCoded
{
    std::size_t prefix = 0;
    std::uint32_t extra = 0;
    int extraBits = 0;
};

PrefixCoded prefixCoded(std::size_t value)
{
    assert(value >= 1);
    const std::size_t below = value - 1;
    if (below < 4) {
        return {below, 0, 0};
    }
    const int highest = static_cast<int>(std::bit_width(below)) - 1;
    const std::size_t second = (below >> (highest - 1)) & 1u;
    const int extraBits = highest - 1;
    return {2 * static_cast<std::size_t>(highest) + second,
            static_cast<std::uint32_t>(below & ((std::size_t{1} << extraBits) - 1)), extraBits};
}

std::size_t alphaSymbol(std::uint32_t argb)
{
    return argb >> 24;
}
std::size_t redSymbol(std::uint32_t argb)
{
    return (argb >> 16) & 0xffu;
}
std::size_t greenSymbol(std::uint32_t argb)
{
    return (argb >> 8) & 0xffu;
}
std::size_t blueSymbol(std::uint32_t argb)
{
    return argb & 0xffu;
}

// How often each symbol of the five alphabets is written.
struct SymbolCounts
{
    std::array<std::uint32_t, kGreenSymbols> green{};
    std::array<std::uint32_t, kLiteralSymbols> red{};
    std::array<std::uint32_t, kLiteralSymbols> blue{};
    std::array<std::uint32_t, kLiteralSymbols> alpha{};
    std::array<std::uint32_t, kDistancePrefixes> distance{};
};

// Calls literal(argb) and copy(length) for what the runs are written as, in order.
template <typename Literal, typename Copy>
void forEachCode(const auto &runs, Literal &&literal, Copy &&copy)
{
    for (const auto &run : runs) {
        literal(run.argb);
        for (std::size_t left = run.length - 1; left > 0;) {
            const std::size_t length = std::min(left, kLongestCopy);
            copy(length);
            left -= length;
        }
    }
}

} // namespace

SparseFrame::SparseFrame(int width, int height)
    : width_(width), height_(height),
      area_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
{
    assert(width > 0 && height > 0);
}

void SparseFrame::set(std::size_t offset, Pixel pixel)
{
    assert(offset >= covered_ && offset < area_);
    assert(alphaSymbol(pixel) == 0xffu);
    if (offset > covered_) {
        append(kTransparent, offset - covered_);
    }
    append(pixel, 1);
    ++setCount_;
}

void SparseFrame::append(std::uint32_t argb, std::size_t length)
{
    if (!runs_.empty() && runs_.back().argb == argb) {
        runs_.back().length += length;
    } else {
        runs_.push_back({argb, length});
    }
    covered_ += length;
}

std::vector<std::uint8_t> SparseFrame::encode() const
{
    std::vector<Run> runs = runs_;
    if (covered_ < area_) {
        if (!runs.empty() && runs.back().argb == kTransparent) {
            runs.back().length += area_ - covered_;
        } else {
            runs.push_back({kTransparent, area_ - covered_});
        }
    }

    SymbolCounts counts;
    forEachCode(
        runs,
        [&counts](std::uint32_t argb) {
            ++counts.green[greenSymbol(argb)];
            ++counts.red[redSymbol(argb)];
            ++counts.blue[blueSymbol(argb)];
            ++counts.alpha[alphaSymbol(argb)];
        },
        [&counts](std::size_t length) {
            ++counts.green[kLiteralSymbols + prefixCoded(length).prefix];
            ++counts.distance[kPixelBeforePrefix];
        });
    const PrefixCode green(counts.green);
    const PrefixCode red(counts.red);
    const PrefixCode blue(counts.blue);
    const PrefixCode alpha(counts.alpha);
    const PrefixCode distance(counts.distance);

    BitWriter out;
    out.write(kSignature, kSignatureBits);
    out.write(static_cast<std::uint32_t>(width_ - 1), kSizeBits);
    out.write(static_cast<std::uint32_t>(height_ - 1), kSizeBits);
    const bool alphaIsUsed = setCount_ < area_;
    out.write(alphaIsUsed ? 1 : 0, 1);
    out.write(0, kVersionBits);
    // No transform, no colour cache, one prefix code group for the whole image.
    out.write(0, 1);
    out.write(0, 1);
    out.write(0, 1);
    green.writeDescription(out);
    red.writeDescription(out);
    blue.writeDescription(out);
    alpha.writeDescription(out);
    distance.writeDescription(out);

    forEachCode(
        runs,
        [&](std::uint32_t argb) {
            green.writeSymbol(out, greenSymbol(argb));
            red.writeSymbol(out, redSymbol(argb));
            blue.writeSymbol(out, blueSymbol(argb));
            alpha.writeSymbol(out, alphaSymbol(argb));
        },
        [&](std::size_t length) {
            const PrefixCoded coded = prefixCoded(length);
            green.writeSymbol(out, kLiteralSymbols + coded.prefix);
            out.write(coded.extra, coded.extraBits);
            distance.writeSymbol(out, kPixelBeforePrefix);
        });
    return out.finish();
}
