#include "picture/BmpHeader.h"

#include "picture/ByteSource.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"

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

// Values of biCompression.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// A colour table entry is an RGBTRIPLE (blue, green, red) after a core header and an RGBQUAD
// (blue, green, red, reserved) after any other.
constexpr std::uint32_t kTripleSize = 3;
constexpr std::uint32_t kQuadSize = 4;
constexpr std::uint32_t kMaskSize = 4;
constexpr int kMaxIndexedBits = 8;

// The masks a file without BI_BITFIELDS implies: 5-5-5 for 16 bits, 8-8-8 for 32.
constexpr std::array<std::uint32_t, 3> kDefaultMasks16 = {0x7c00, 0x03e0, 0x001f};
constexpr std::array<std::uint32_t, 3> kDefaultMasks32 = {0x00ff0000, 0x0000ff00, 0x000000ff};

// Little-endian fields out of a block of header bytes, never past its end.
class LittleEndianReader
{
public:
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint16_t u16()
    {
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

// The fields of any of the accepted bitmap headers, in the layout of BITMAPINFOHEADER.
struct InfoFields
{
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    bool masksInHeader = false;
    std::array<std::uint32_t, 3> masks{};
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
    in.skip(12); // biSizeImage, biXPelsPerMeter, biYPelsPerMeter: not needed to decode.
    fields.colorsUsed = in.u32();
    in.skip(4); // biClrImportant.
    if (headerSize >= kV2HeaderSize && !isOs2Header(headerSize)) {
        // V2 and later carry the red, green and blue masks inside the header.
        fields.masksInHeader = true;
        for (auto &mask : fields.masks) {
            mask = in.u32();
        }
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

bool masksFit(const std::array<std::uint32_t, 3> &masks, int bitsPerPixel)
{
    const std::uint32_t allowed =
        bitsPerPixel == 16 ? 0xffffu : std::numeric_limits<std::uint32_t>::max();
    return std::all_of(masks.begin(), masks.end(), [allowed](std::uint32_t mask) {
        return isContiguous(mask) && (mask & ~allowed) == 0;
    });
}

// Picks the pixel format from depth and compression, or rejects the pair.
PixelFormat pixelFormatOf(const InfoFields &fields)
{
    const int bits = fields.bitCount;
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
    case kBiAlphaBitfields:
        // In an OS/2 header the value 3 means Huffman 1D, and 4 would be RLE24: neither is read.
        if (!isOs2Header(fields.headerSize) && (bits == 16 || bits == 32)) {
            return bits == 16 ? PixelFormat::Bitfields16 : PixelFormat::Bitfields32;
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

} // namespace

BmpHeader BmpHeader::read(ByteSource &source)
{
    // BITMAPFILEHEADER: bfType "BM", bfSize, two reserved words, bfOffBits. bfSize is often
    // wrong in real files and is not needed.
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
    // A negative height marks rows stored from the top down; compressed bitmaps cannot be stored
    // that way. The most negative value has no positive counterpart and is refused too.
    if (fields.planes != 1 || fields.width <= 0 || fields.height == 0 ||
        fields.height == std::numeric_limits<std::int32_t>::min()) {
        throw invalidBitmapError();
    }
    const bool compressed =
        header.format == PixelFormat::Rle8 || header.format == PixelFormat::Rle4;
    if (fields.height < 0 && compressed) {
        throw invalidBitmapError();
    }
    header.width = fields.width;
    header.height = fields.height < 0 ? -fields.height : fields.height;
    header.rowOrder = fields.height < 0 ? RowOrder::TopDown : RowOrder::BottomUp;

    std::uint64_t position = kFileHeaderSize + std::uint64_t{headerSize};
    if (header.format == PixelFormat::Bitfields16 || header.format == PixelFormat::Bitfields32) {
        if (fields.compression == kBiRgb) {
            header.masks =
                header.format == PixelFormat::Bitfields16 ? kDefaultMasks16 : kDefaultMasks32;
        } else if (fields.masksInHeader) {
            header.masks = fields.masks;
        } else {
            // After a 40-byte header the masks follow it: red, green, blue, and with
            // BI_ALPHABITFIELDS an alpha mask, which an opaque picture does not need.
            const std::uint32_t count = fields.compression == kBiAlphaBitfields ? 4 : 3;
            LittleEndianReader masks(source.take(count * kMaskSize));
            for (auto &mask : header.masks) {
                mask = masks.u32();
            }
            position += count * kMaskSize;
        }
        if (!masksFit(header.masks, header.bitsPerPixel)) {
            throw invalidBitmapError();
        }
    }

    // The colour table lies between the headers and bfOffBits, which therefore may not point
    // back into the headers. A table shorter than the depth allows is fine: the room before the
    // pixel data, and biClrUsed when set, tell how many entries there are.
    if (pixelDataOffset < position) {
        throw invalidBitmapError();
    }
    const std::uint64_t room = pixelDataOffset - position;
    if (header.bitsPerPixel <= kMaxIndexedBits) {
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
