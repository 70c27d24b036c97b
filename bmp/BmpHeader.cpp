#include "bmp/BmpHeader.h"

#include "bmp/LittleEndianReader.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/ByteSource.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <span>

namespace {

// Sizes of the headers, from the Windows GDI documentation (BITMAPFILEHEADER, BITMAPCOREHEADER,
// BITMAPINFOHEADER, BITMAPV4HEADER, BITMAPV5HEADER) and IBM's OS/2 Presentation Manager
// documentation (BITMAPINFOHEADER2, which may be cut short after any field; 16 bytes is the
// shortest form found in files). 52 and 56 are the V2 and V3 info headers, which Microsoft does
// not document but Adobe Photoshop writes: an info header followed by the red, green and blue
// masks, and by the alpha mask too.
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2ShortHeaderSize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV2HeaderSize = 52;
constexpr std::uint32_t kV3HeaderSize = 56;
constexpr std::uint32_t kOs2HeaderSize = 64;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;

// Values of biCompression. An OS/2 2.x header gives 3 and 4 other meanings (IBM's
// BITMAPINFOHEADER2, ulCompression): BCA_HUFFMAN1D and BCA_RLE24.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitfields = 6;
constexpr std::uint32_t kOs2Huffman1D = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

// bV5CSType of a profile embedded in the file ('MBED'); its place is bV5ProfileData bytes from
// the start of the info header, and it is bV5ProfileSize bytes long. Real profiles take a few
// kilobytes, those with large colour tables a few megabytes; one claiming more is not read.
constexpr std::uint32_t kProfileEmbedded = 0x4d424544;
constexpr std::uint32_t kMaxProfileSize = 16 * 1024 * 1024;

// A colour table entry is an RGBTRIPLE (blue, green, red) after a core header and an RGBQUAD
// (blue, green, red, reserved) after any other.
constexpr std::uint32_t kTripleSize = 3;
constexpr std::uint32_t kQuadSize = 4;
constexpr std::uint32_t kMaskSize = 4;
constexpr int kMaxIndexedBits = 8;

// The masks a file without BI_BITFIELDS implies: 5-5-5 for 16 bits, 8-8-8 for 32; its alpha mask
// can only come from the header.
constexpr std::array<std::uint32_t, 3> kDefaultMasks16 = {0x7c00, 0x03e0, 0x001f};
constexpr std::array<std::uint32_t, 3> kDefaultMasks32 = {0x00ff0000, 0x0000ff00, 0x000000ff};
constexpr std::size_t kAlpha = 3;

// The fields of any of the accepted bitmap headers, in the layout of BITMAPINFOHEADER.
struct InfoFields
{
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
    bool masksInHeader = false;
    // Red, green, blue and, from the V3 header on, alpha.
    std::array<std::uint32_t, 4> masks{};
    std::uint32_t colorSpaceType = 0;
    std::uint32_t profileData = 0;
    std::uint32_t profileSize = 0;
};

bool isAcceptedHeaderSize(std::uint32_t size)
{
    switch (size) {
    case kCoreHeaderSize:
    case kOs2ShortHeaderSize:
    case kInfoHeaderSize:
    case kV2HeaderSize:
    case kV3HeaderSize:
    case kOs2HeaderSize:
    case kV4HeaderSize:
    case kV5HeaderSize:
        return true;
    default:
        return false;
    }
}

bool isOs2Header(std::uint32_t size)
{
    return size == kOs2ShortHeaderSize || size == kOs2HeaderSize;
}

// BITMAPINFOHEADER and the Windows headers that extend it.
bool isWindowsInfoHeader(std::uint32_t size)
{
    return size >= kInfoHeaderSize && !isOs2Header(size);
}

InfoFields readInfoFields(std::uint32_t headerSize, std::span<const std::uint8_t> rest)
{
    InfoFields fields;
    fields.headerSize = headerSize;
    LittleEndianReader in(rest);
    if (headerSize == kCoreHeaderSize) {
        // BITMAPCOREHEADER: bcWidth, bcHeight (both unsigned 16-bit), bcPlanes, bcBitCount.
        fields.width = in.u16();
        fields.height = in.u16();
        fields.planes = in.u16();
        fields.bitCount = in.u16();
        return fields;
    }
    // BITMAPINFOHEADER and its descendants share the first 40 bytes; the short OS/2 header stops
    // after biBitCount and means "no compression, the full colour table".
    fields.width = in.i32();
    fields.height = in.i32();
    fields.planes = in.u16();
    fields.bitCount = in.u16();
    if (headerSize == kOs2ShortHeaderSize) {
        return fields;
    }
    fields.compression = in.u32();
    fields.imageSize = in.u32();
    in.skip(8); // biXPelsPerMeter, biYPelsPerMeter: not needed to decode.
    fields.colorsUsed = in.u32();
    in.skip(4); // biClrImportant.
    if (headerSize >= kV2HeaderSize && !isOs2Header(headerSize)) {
        // V2 and later carry the red, green and blue masks inside the header, V3 and later the
        // alpha mask too.
        fields.masksInHeader = true;
        const std::size_t count = headerSize >= kV3HeaderSize ? 4 : 3;
        for (std::size_t i = 0; i < count; ++i) {
            fields.masks[i] = in.u32();
        }
    }
    if (headerSize >= kV4HeaderSize) {
        fields.colorSpaceType = in.u32();
    }
    if (headerSize == kV5HeaderSize) {
        // bV4Endpoints (three CIEXYZ of three 32-bit values), the three gammas and bV5Intent.
        in.skip(36 + 12 + 4);
        fields.profileData = in.u32();
        fields.profileSize = in.u32();
    }
    return fields;
}

bool isContiguous(std::uint32_t mask)
{
    if (mask == 0) {
        return true;
    }
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

bool maskFits(std::uint32_t mask, int bitsPerPixel)
{
    const std::uint32_t allowed =
        bitsPerPixel == 16 ? 0xffffu : std::numeric_limits<std::uint32_t>::max();
    return isContiguous(mask) && (mask & ~allowed) == 0;
}

// Picks the pixel format from header, depth and compression, or rejects them. The depth of an
// embedded PNG or JPEG stream is the stream's own business; the header's is not looked at.
PixelFormat pixelFormatOf(const InfoFields &fields)
{
    const int bits = fields.bitCount;
    const bool windows = isWindowsInfoHeader(fields.headerSize);
    switch (fields.compression) {
    case kBiRgb:
        if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
            return PixelFormat::Indexed;
        }
        if (bits == 24) {
            return PixelFormat::Rgb24;
        }
        if (fields.headerSize != kCoreHeaderSize && (bits == 16 || bits == 32)) {
            return bits == 16 ? PixelFormat::Bitfields16 : PixelFormat::Bitfields32;
        }
        if (windows && bits == 64) {
            return PixelFormat::Rgb64;
        }
        break;
    case kBiRle8:
        if (bits == 8 && fields.headerSize != kCoreHeaderSize) {
            return PixelFormat::Rle8;
        }
        break;
    case kBiRle4:
        if (bits == 4 && fields.headerSize != kCoreHeaderSize) {
            return PixelFormat::Rle4;
        }
        break;
    case kBiBitfields:
        if (!windows) {
            if (bits == 1) {
                static_assert(kOs2Huffman1D == kBiBitfields);
                return PixelFormat::Huffman1D;
            }
            break;
        }
        [[fallthrough]];
    case kBiAlphaBitfields:
        if (windows && (bits == 16 || bits == 32)) {
            return bits == 16 ? PixelFormat::Bitfields16 : PixelFormat::Bitfields32;
        }
        break;
    case kBiJpeg:
        static_assert(kOs2Rle24 == kBiJpeg);
        if (!windows) {
            if (bits == 24) {
                return PixelFormat::Rle24;
            }
            break;
        }
        return PixelFormat::EmbeddedJpeg;
    case kBiPng:
        if (windows) {
            return PixelFormat::EmbeddedPng;
        }
        break;
    default:
        break;
    }
    throw invalidBitmapError();
}

std::uint32_t pixelFromEntry(std::span<const std::uint8_t> entry)
{
    return pixelFromColor(colorFromRgb(entry[2], entry[1], entry[0]));
}

// The masks of a bit-field format: those the compression implies, or those in the header, or the
// three or four after it, which are read. Throws the invalid-bitmap error for colour masks that
// are not contiguous runs of bits within the pixel. An alpha mask that is not is taken as none,
// and the file read as opaque, as the readers that wrote such files meant it.
std::array<std::uint32_t, 4> masksOf(const InfoFields &fields, ByteSource &source,
                                     std::uint64_t &position)
{
    std::array<std::uint32_t, 4> masks{};
    if (fields.compression == kBiRgb) {
        const auto &implied = fields.bitCount == 16 ? kDefaultMasks16 : kDefaultMasks32;
        std::copy(implied.begin(), implied.end(), masks.begin());
        masks[kAlpha] = fields.masks[kAlpha];
    } else if (fields.masksInHeader) {
        masks = fields.masks;
    } else {
        // After a 40-byte header the masks follow it: red, green, blue, and with
        // BI_ALPHABITFIELDS alpha.
        const std::uint32_t count = fields.compression == kBiAlphaBitfields ? 4 : 3;
        LittleEndianReader in(source.take(count * kMaskSize));
        for (std::size_t i = 0; i < count; ++i) {
            masks[i] = in.u32();
        }
        position += count * kMaskSize;
    }
    if (!std::all_of(masks.begin(), masks.begin() + kAlpha,
                     [&](std::uint32_t mask) { return maskFits(mask, fields.bitCount); })) {
        throw invalidBitmapError();
    }
    if (!maskFits(masks[kAlpha], fields.bitCount)) {
        masks[kAlpha] = 0;
    }
    return masks;
}

// Where the embedded profile lies, when it lies after the headers and within the file and is
// not absurdly large; a linked one, a file name, is never looked at.
std::optional<ProfileLocation> profileOf(const InfoFields &fields, std::uint64_t fileSize)
{
    if (fields.headerSize != kV5HeaderSize || fields.colorSpaceType != kProfileEmbedded ||
        fields.profileData < kV5HeaderSize || fields.profileSize == 0 ||
        fields.profileSize > kMaxProfileSize) {
        return std::nullopt;
    }
    const std::uint64_t offset = kFileHeaderSize + std::uint64_t{fields.profileData};
    if (offset + fields.profileSize > fileSize) {
        return std::nullopt;
    }
    return ProfileLocation{offset, fields.profileSize};
}

} // namespace

bool isRunLength(PixelFormat format)
{
    return format == PixelFormat::Rle8 || format == PixelFormat::Rle4 ||
           format == PixelFormat::Rle24 || format == PixelFormat::Huffman1D;
}

bool isEmbedded(PixelFormat format)
{
    return format == PixelFormat::EmbeddedPng || format == PixelFormat::EmbeddedJpeg;
}

BmpHeader BmpHeader::read(ByteSource &source)
{
    // BITMAPFILEHEADER: bfType "BM", bfSize, two reserved words, bfOffBits. bfSize is often
    // wrong in real files and is not needed.
    const std::uint64_t fileSize = source.offset() + source.remaining();
    LittleEndianReader fileHeader(source.take(kFileHeaderSize));
    if (fileHeader.u8() != 'B' || fileHeader.u8() != 'M') {
        throw invalidBitmapError();
    }
    fileHeader.skip(8);
    const std::uint32_t pixelDataOffset = fileHeader.u32();

    const std::uint32_t headerSize = LittleEndianReader(source.take(kMaskSize)).u32();
    if (!isAcceptedHeaderSize(headerSize)) {
        throw invalidBitmapError();
    }
    InfoFields fields = readInfoFields(headerSize, source.take(headerSize - kMaskSize));

    BmpHeader header;
    header.format = pixelFormatOf(fields);
    header.bitsPerPixel = fields.bitCount;
    // A negative height marks rows stored from the top down; run-length and fax streams cannot be
    // stored that way. An embedded PNG or JPEG stream keeps its own order, whatever the sign. The
    // most negative value has no positive counterpart and is refused too.
    if (fields.planes != 1 || fields.width <= 0 || fields.height == 0 ||
        fields.height == std::numeric_limits<std::int32_t>::min()) {
        throw invalidBitmapError();
    }
    if (fields.height < 0 && isRunLength(header.format)) {
        throw invalidBitmapError();
    }
    header.width = fields.width;
    header.height = fields.height < 0 ? -fields.height : fields.height;
    header.rowOrder = fields.height < 0 ? RowOrder::TopDown : RowOrder::BottomUp;

    std::uint64_t position = kFileHeaderSize + std::uint64_t{headerSize};
    if (header.format == PixelFormat::Bitfields16 || header.format == PixelFormat::Bitfields32) {
        header.masks = masksOf(fields, source, position);
    }
    header.profile = profileOf(fields, fileSize);

    // The colour table lies between the headers and bfOffBits, which therefore may not point
    // back into the headers. A table shorter than the depth allows is fine: the room before the
    // pixel data, and biClrUsed when set, tell how many entries there are.
    if (pixelDataOffset < position) {
        throw invalidBitmapError();
    }
    const std::uint64_t room = pixelDataOffset - position;
    if (isEmbedded(header.format)) {
        // The stream is biSizeImage bytes from bfOffBits (BITMAPINFOHEADER, "biSizeImage"); it
        // must be all there, as no other length can be told.
        if (fields.imageSize == 0 || pixelDataOffset + std::uint64_t{fields.imageSize} > fileSize) {
            throw invalidBitmapError();
        }
        header.streamSize = fields.imageSize;
    } else if (header.bitsPerPixel <= kMaxIndexedBits) {
        const std::uint32_t entrySize = headerSize == kCoreHeaderSize ? kTripleSize : kQuadSize;
        const std::uint64_t depthEntries = std::uint64_t{1} << header.bitsPerPixel;
        const std::uint64_t declared = fields.colorsUsed == 0 ? depthEntries : fields.colorsUsed;
        const std::uint64_t entries = std::min({declared, depthEntries, room / entrySize});
        const auto table = source.take(static_cast<std::size_t>(entries * entrySize));
        header.palette.reserve(static_cast<std::size_t>(entries));
        for (std::size_t at = 0; at < table.size(); at += entrySize) {
            header.palette.push_back(pixelFromEntry(table.subspan(at, kTripleSize)));
        }
        position += entries * entrySize;
    }
    source.skip(pixelDataOffset - position);
    return header;
}

IndexTable BmpHeader::indexTable() const
{
    IndexTable table;
    table.fill(kUndefinedPixel);
    std::copy_n(palette.begin(), std::min(palette.size(), table.size()), table.begin());
    return table;
}
