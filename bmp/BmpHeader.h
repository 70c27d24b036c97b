#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class ByteSource;

// The colour of a pixel that has none: an index beyond the end of the colour table, or a pixel
// that run-length data skips over. Black, opaque.
inline constexpr std::uint32_t kUndefinedPixel = 0xff000000u;

// Enough entries for any 8-bit index.
inline constexpr std::size_t kIndexTableSize = 256;
using IndexTable = std::array<std::uint32_t, kIndexTableSize>;

// How the pixel data after the headers is laid out.
enum class PixelFormat
{
    Indexed,      // 1, 2, 4 or 8 bits per pixel, indices into the colour table.
    Rgb24,        // Blue, green and red bytes.
    Bitfields16,  // 16-bit words split by the red, green, blue and alpha masks.
    Bitfields32,  // 32-bit words split by the red, green, blue and alpha masks.
    Rgb64,        // Blue, green, red and alpha, 16 bits each, linear light.
    Rle8,         // Run-length encoded 8-bit indices.
    Rle4,         // Run-length encoded 4-bit indices.
    Rle24,        // Run-length encoded blue, green and red bytes (OS/2).
    Huffman1D,    // 1-bit rows as fax codes (OS/2).
    EmbeddedPng,  // A whole PNG file.
    EmbeddedJpeg, // A whole JPEG file.
};

// Whether the pixel data is a stream that runs to its own end rather than rows of a known size.
bool isRunLength(PixelFormat format);
bool isEmbedded(PixelFormat format);

// Where in the file a colour profile lies.
struct ProfileLocation
{
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

enum class RowOrder
{
    BottomUp,
    TopDown,
};

// Everything the headers of a bitmap file say that decoding its pixels needs, checked.
struct BmpHeader
{
    int width = 0;
    int height = 0;
    RowOrder rowOrder = RowOrder::BottomUp;
    int bitsPerPixel = 0;
    PixelFormat format = PixelFormat::Indexed;
    // Red, green, blue and alpha masks of the bit-field formats; each a contiguous run of bits.
    // The alpha mask is 0 for a file without alpha.
    std::array<std::uint32_t, 4> masks{};
    // The colour table as stored pixels (0xffRRGGBB). It may hold fewer entries than the depth
    // can address; it is empty for formats without indices.
    std::vector<std::uint32_t> palette;
    // The length of an embedded PNG or JPEG stream, which starts where the source is left.
    std::uint32_t streamSize = 0;
    // An embedded colour profile that lies within the file and is not absurdly large.
    std::optional<ProfileLocation> profile;

    // The colour table filled out with kUndefinedPixel, so that any index finds a colour.
    IndexTable indexTable() const;

    // Reads the file header, the bitmap header, the masks and the colour table, and leaves the
    // source at the first byte of the pixel data. Throws the invalid-bitmap error for a header the
    // reader does not accept or an embedded stream that does not fit into the file, and the read
    // error when the file ends first.
    static BmpHeader read(ByteSource &source);
};
