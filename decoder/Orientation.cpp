/*
 * Reads the orientation out of a block of TIFF data and rearranges pixels to match it.
 * exifOrientation has a TiffReader settle the byte order first, since every later number depends
 * on it, then walks the first directory for the tag; data it cannot follow yields Upright.
 * turnUpright reduces each orientation to a start index and two steps, so that one loop serves
 * them all, and shares turnsSideways with callers that need the swapped dimensions.
 */
#include "decoder/Orientation.h"

#include <cstddef>

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntrySize = 12;

// Reads TIFF's numbers in the byte order its header names ("II" little-endian, "MM" big-endian;
// TIFF 6.0, section 2).
class TiffReader
{
public:
    explicit TiffReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool byteOrder()
    {
        // The header takes eight bytes, so success here also covers the unchecked read of the
        // directory's offset at 4.
        if (bytes_.size() < 8) {
            return false;
        }
        if (bytes_[0] == 'I' && bytes_[1] == 'I') {
            littleEndian_ = true;
        } else if (bytes_[0] == 'M' && bytes_[1] == 'M') {
            littleEndian_ = false;
        } else {
            return false;
        }
        return u16(2) == 42;
    }

    bool fits(std::size_t at, std::size_t count) const
    {
        // Subtracting after the first test keeps a huge offset from wrapping around, as at + count
        // could.
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }

    // Checks no bounds: the caller must have established with fits or byteOrder that the bytes
    // exist.
    std::uint16_t u16(std::size_t at) const
    {
        const std::uint16_t a = bytes_[at];
        const std::uint16_t b = bytes_[at + 1];
        return static_cast<std::uint16_t>(littleEndian_ ? a | b << 8 : a << 8 | b);
    }

    std::uint32_t u32(std::size_t at) const
    {
        const std::uint32_t low = u16(littleEndian_ ? at : at + 2);
        const std::uint32_t high = u16(littleEndian_ ? at + 2 : at);
        return low | high << 16;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool littleEndian_ = true;
};

} // namespace

Orientation exifOrientation(std::span<const std::uint8_t> tiff)
{
    TiffReader reader(tiff);
    if (!reader.byteOrder()) {
        return Orientation::Upright;
    }
    // The first image file directory: a count of entries, then twelve bytes each.
    const std::size_t directory = reader.u32(4);
    if (!reader.fits(directory, 2)) {
        return Orientation::Upright;
    }
    const std::size_t entries = reader.u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        // The count comes from the data, so a directory cut short ends the search here.
        if (!reader.fits(entry, kEntrySize)) {
            break;
        }
        if (reader.u16(entry) != kOrientationTag) {
            continue;
        }
        // One SHORT, held in the entry itself.
        if (reader.u16(entry + 2) != kShortType || reader.u32(entry + 4) != 1) {
            break;
        }
        // A SHORT fills the first two bytes of the four-byte value field in either byte order, so
        // u32 would be wrong for big-endian data.
        const std::uint16_t value = reader.u16(entry + 8);
        if (value >= 1 && value <= 8) {
            return static_cast<Orientation>(value);
        }
        break;
    }
    return Orientation::Upright;
}

bool turnsSideways(Orientation orientation)
{
    // Relies on the enum's order: the values from 5 to 8 are the ones that swap the sides.
    return static_cast<int>(orientation) >= static_cast<int>(Orientation::Transposed);
}

// The two buffers must not overlap, or pixels would be overwritten before they are read.
void turnUpright(const std::uint32_t *stored, int width, int height, Orientation orientation,
                 std::uint32_t *upright)
{
    const auto w = static_cast<std::ptrdiff_t>(width);
    const auto h = static_cast<std::ptrdiff_t>(height);
    const std::ptrdiff_t across = turnsSideways(orientation) ? h : w;
    // The stored pixel (x, y) lands at upright[first + x * xStep + y * yStep].
    std::ptrdiff_t first = 0;
    std::ptrdiff_t xStep = 1;
    std::ptrdiff_t yStep = across;
    switch (orientation) {
    case Orientation::Upright:
        break;
    case Orientation::MirroredLeftRight:
        first = w - 1;
        xStep = -1;
        break;
    case Orientation::UpsideDown:
        first = (h - 1) * across + w - 1;
        xStep = -1;
        yStep = -across;
        break;
    case Orientation::MirroredTopBottom:
        first = (h - 1) * across;
        yStep = -across;
        break;
    case Orientation::Transposed:
        xStep = across;
        yStep = 1;
        break;
    case Orientation::TurnedLeft:
        // For 3 x 2 stored pixels, across is 2 and first is 1: (0, 0) lands at index 1, the top
        // right, and (2, 1) at 1 + 2 * 2 - 1 = 4, the bottom left.
        first = h - 1;
        xStep = across;
        yStep = -1;
        break;
    case Orientation::Transverse:
        first = (w - 1) * across + h - 1;
        xStep = -across;
        yStep = -1;
        break;
    case Orientation::TurnedRight:
        first = (w - 1) * across;
        xStep = -across;
        yStep = 1;
        break;
    }
    for (std::ptrdiff_t y = 0; y < h; ++y) {
        const std::uint32_t *row = stored + y * w;
        std::uint32_t *to = upright + first + y * yStep;
        for (std::ptrdiff_t x = 0; x < w; ++x) {
            to[x * xStep] = row[x];
        }
    }
}
