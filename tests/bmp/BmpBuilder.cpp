/*
 * Assembles BMP files in memory from a BmpLayout, so that tests can describe a file field by
 * field. buildBmp() writes the file header, then the info header, masks and colour table from
 * headersAndTable(), then the pixel data and the trailer. trailerOffset() adds up the same parts,
 * so a change to their order or size has to be made in both. The fields are not checked against
 * each other, which lets a test contradict itself on purpose. Pixel data must arrive already
 * packed, as packRows() and huffmanLayout() leave it.
 */
#include "tests/bmp/BmpBuilder.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2ShortHeaderSize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2HeaderSize = 64;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;
// Offsets inside the info header (BITMAPV4HEADER, BITMAPV5HEADER).
constexpr std::size_t kColorSpaceTypeAt = 56;
constexpr std::size_t kProfileDataAt = 112;
constexpr std::size_t kProfileSizeAt = 116;

void put8(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xffu));
}

// Little-endian, with put8() dropping the higher bits: 2835 (0x0b13) becomes 13 0b.
void put16(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    put8(out, value);
    put8(out, value >> 8);
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    put16(out, value & 0xffffu);
    put16(out, value >> 16);
}

// Overwrites four bytes that must already exist; it does not make the vector longer.
void put32At(std::vector<std::uint8_t> &out, std::size_t at, std::uint32_t value)
{
    std::vector<std::uint8_t> bytes;
    put32(bytes, value);
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// The early returns match the short headers exactly: 4 + 4 * 2 = 12 bytes with 16-bit sides, and 4
// + 2 * 4 + 2 * 2 = 16 with 32-bit ones.
std::vector<std::uint8_t> infoHeader(const BmpLayout &layout)
{
    std::vector<std::uint8_t> out;
    put32(out, layout.headerSize);
    if (layout.headerSize == kCoreHeaderSize) {
        put16(out, static_cast<std::uint32_t>(layout.width));
        put16(out, static_cast<std::uint32_t>(layout.height));
        put16(out, layout.planes);
        put16(out, layout.bitCount);
        return out;
    }
    put32(out, static_cast<std::uint32_t>(layout.width));
    put32(out, static_cast<std::uint32_t>(layout.height));
    put16(out, layout.planes);
    put16(out, layout.bitCount);
    if (layout.headerSize == kOs2ShortHeaderSize) {
        return out;
    }
    put32(out, layout.compression);
    put32(out, layout.imageSize.value_or(static_cast<std::uint32_t>(layout.pixelData.size())));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, layout.colorsUsed);
    put32(out, 0);
    // The 64-byte OS/2 header has other fields after its first 40 bytes, so masks are kept out and
    // those bytes stay zero. A 40-byte header gets its masks from headersAndTable().
    if (layout.headerSize > kInfoHeaderSize && layout.headerSize != kOs2HeaderSize) {
        for (std::size_t i = 0; i < layout.masks.size() && out.size() + 4 <= layout.headerSize;
             ++i) {
            put32(out, layout.masks[i]);
        }
    }
    // Has to come before the put32At() calls, which need the bytes to be there. A headerSize
    // between 17 and 39 cuts the fields off here.
    out.resize(layout.headerSize, 0);
    if (layout.headerSize >= kV4HeaderSize) {
        put32At(out, kColorSpaceTypeAt, layout.colorSpaceType);
    }
    if (layout.headerSize >= kV5HeaderSize) {
        put32At(out, kProfileDataAt, layout.profileData);
        put32At(out, kProfileSizeAt, layout.profileSize);
    }
    return out;
}

// The info header, the masks after a 40-byte one, and the colour table.
std::vector<std::uint8_t> headersAndTable(const BmpLayout &layout)
{
    std::vector<std::uint8_t> body = infoHeader(layout);
    if (layout.headerSize == kInfoHeaderSize) {
        for (const std::uint32_t mask : layout.masks) {
            put32(body, mask);
        }
    }
    for (const TColor color : layout.palette) {
        put8(body, blueOf(color));
        put8(body, greenOf(color));
        put8(body, redOf(color));
        if (layout.headerSize != kCoreHeaderSize) {
            put8(body, 0);
        }
    }
    return body;
}

} // namespace

std::vector<std::uint8_t> buildBmp(const BmpLayout &layout)
{
    const std::vector<std::uint8_t> body = headersAndTable(layout);
    // With a 40-byte header, no masks and two colours this is 14 + 40 + 8 = 62.
    const auto offset = static_cast<std::uint32_t>(kFileHeaderSize + body.size());

    std::vector<std::uint8_t> file;
    put8(file, 'B');
    put8(file, 'M');
    put32(file,
          static_cast<std::uint32_t>(offset + layout.pixelData.size() + layout.trailer.size()));
    put32(file, 0);
    // An override changes just this field; the pixel data stays where it is, so the two can
    // disagree.
    put32(file, layout.pixelDataOffset.value_or(offset));
    file.insert(file.end(), body.begin(), body.end());
    file.insert(file.end(), layout.pixelData.begin(), layout.pixelData.end());
    file.insert(file.end(), layout.trailer.begin(), layout.trailer.end());
    return file;
}

BmpLayout changed(BmpLayout layout, const std::function<void(BmpLayout &)> &change)
{
    change(layout);
    return layout;
}

// Changes the height alone: rows already in pixelData keep their order.
BmpLayout topDown(BmpLayout layout)
{
    layout.height = -layout.height;
    return layout;
}

BmpLayout huffmanLayout(int width, int height, const std::string &bits, std::vector<TColor> palette)
{
    BmpLayout layout;
    layout.headerSize = kOs2HeaderSize;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 1;
    layout.compression = 3;
    layout.palette = std::move(palette);
    // Starting as if a byte were full makes the first bit open one, and an empty string leaves no
    // pixel data. The bits 001101 give 0x20 + 0x10 + 0x04 = 0x34.
    int used = 8;
    for (const char bit : bits) {
        if (bit != '0' && bit != '1') {
            continue;
        }
        if (used == 8) {
            layout.pixelData.push_back(0);
            used = 0;
        }
        if (bit == '1') {
            layout.pixelData.back() =
                static_cast<std::uint8_t>(layout.pixelData.back() | 0x80u >> used);
        }
        ++used;
    }
    return layout;
}

// Masks, palette and pixel data must be final before this is called. The profile fields and the
// trailer do not affect the result, so they can be set afterwards.
std::uint32_t trailerOffset(const BmpLayout &layout)
{
    return static_cast<std::uint32_t>(kFileHeaderSize + headersAndTable(layout).size() +
                                      layout.pixelData.size());
}

std::vector<std::uint8_t> packRows(const std::vector<std::vector<std::uint32_t>> &rows,
                                   int bitsPerPixel, StoredOrder order)
{
    std::vector<std::uint8_t> out;
    const auto bits = static_cast<unsigned>(bitsPerPixel);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &row = rows[order == StoredOrder::TopDown ? i : rows.size() - 1 - i];
        std::vector<std::uint8_t> stored;
        if (bits < 8) {
            stored.resize((row.size() * bits + 7) / 8, 0);
            for (std::size_t x = 0; x < row.size(); ++x) {
                const std::size_t bit = x * bits;
                // Right for 1, 2 and 4 bits, where no pixel crosses a byte: at 4 bits, x = 0
                // shifts by 4 and x = 1 by 0. A value wider than its depth would run into its
                // neighbour's bits.
                const auto shift = static_cast<unsigned>(8 - bits - bit % 8);
                stored[bit / 8] = static_cast<std::uint8_t>(stored[bit / 8] | (row[x] << shift));
            }
        } else {
            for (const std::uint32_t value : row) {
                for (unsigned byte = 0; byte < bits / 8; ++byte) {
                    put8(stored, value >> (8 * byte));
                }
            }
        }
        // Rounds up to a multiple of 4: 14 bytes become 16, and 16 stay 16.
        stored.resize((stored.size() + 3) / 4 * 4, 0);
        out.insert(out.end(), stored.begin(), stored.end());
    }
    return out;
}
