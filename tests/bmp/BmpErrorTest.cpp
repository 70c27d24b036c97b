// Files the reader refuses: each failure gives the exact message and leaves the picture as it was.

#include "bmp/BitmapFile.h"
#include "bmp/BmpReader.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/MemorySource.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// 2x2 pixels, 24 bits, BI_RGB: red, green / blue, white from the top.
const std::vector<std::uint8_t> kRgb24File = {
    'B',  'M', 70,   0,    0,    0,    0, 0, 0,    0,    54, 0, 0,    0, // BITMAPFILEHEADER
    40,   0,   0,    0,    2,    0,    0, 0, 2,    0,    0,  0, 1,    0,
    24,   0, // size, width, height, planes, bits
    0,    0,   0,    0,    16,   0,    0, 0, 0x13, 0x0b, 0,  0, 0x13, 0x0b,
    0,    0,                                 // compression, size, resolution
    0,    0,   0,    0,    0,    0,    0, 0, // colours used, important
    0xff, 0,   0,    0xff, 0xff, 0xff, 0, 0, // bottom row, padded
    0,    0,   0xff, 0,    0xff, 0,    0, 0, // top row, padded
};

// 4x1 pixels, BI_RLE8 with a table of black and white: one run of four whites, end of bitmap.
const std::vector<std::uint8_t> kRle8File = {
    'B', 'M', 66, 0, 0,    0,    0,    0, 0, 0, 62, 0, 0, 0, // BITMAPFILEHEADER
    40,  0,   0,  0, 4,    0,    0,    0, 1, 0, 0,  0, 1, 0,
    8,   0, // size, width, height, planes, bits
    1,   0,   0,  0, 4,    0,    0,    0, 0, 0, 0,  0, 0, 0,
    0,   0,                               // BI_RLE8, size, resolution
    2,   0,   0,  0, 0,    0,    0,    0, // colours used, important
    0,   0,   0,  0, 0xff, 0xff, 0xff, 0, // colour table
    4,   1,   0,  1,                      // run, end of bitmap
};

// A picture that already holds something, to see that failed loads leave it alone.
Picture occupiedPicture()
{
    // The size 3 x 2 differs from the 2 x 2 and 4 x 1 of the base files, so a load of one of those
    // that resized the picture before failing would already show in its dimensions.
    return randomPicture(3, 2, 99);
}

// Runs one load that must throw PictureError and compares the picture with a copy of its pixels
// taken beforehand. An exception of another type is not caught here and fails the test by itself.
// The checks on the picture run after either outcome, so a wrong message and a damaged picture are
// reported together.
void expectLoadFails(const std::vector<std::uint8_t> &bytes, const std::string &message)
{
    Picture picture = occupiedPicture();
    const std::vector<std::uint32_t> before = pixelsOf(picture);
    try {
        loadBitmapBytes(picture, bytes);
        // ADD_FAILURE records the failure without leaving the function, so the comparisons below
        // still tell what the unexpected load did to the picture.
        ADD_FAILURE() << "the load succeeded";
    } catch (const PictureError &error) {
        // The message parameter is a std::string, which makes this a comparison of text and not of
        // two character pointers.
        EXPECT_EQ(error.what(), message);
    }
    EXPECT_EQ(picture.width(), 3);
    EXPECT_EQ(picture.height(), 2);
    EXPECT_EQ(pixelsOf(picture), before);
}

// The patched cases below prove something only if the unpatched files load. Were a base file
// broken in itself, its patched copies could be refused for that reason and not for the changed
// field.
TEST(BmpErrorTest, BaseFilesAreValid)
{
    Picture picture;
    loadBitmapBytes(picture, kRgb24File);
    // Expected pixels run from the top row down, while the file stores the bottom row first: blue
    // and white come first in its bytes but last here. The stored bytes ff 00 00 are blue, green,
    // red, so they become 0xff0000ff.
    EXPECT_EQ(pixelsOf(picture),
              (std::vector<std::uint32_t>{0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff}));
    loadBitmapBytes(picture, kRle8File);
    // The run 4, 1 paints four pixels with table entry 1, which is white. Loading into the same
    // picture also shows that a 4 x 1 result fully replaces the earlier 2 x 2 one.
    EXPECT_EQ(pixelsOf(picture), std::vector<std::uint32_t>(4, 0xffffffff));
}

// Zero bytes are the one short input that is no error: the load succeeds and clears what the
// picture held. This is why the truncation test starts its prefixes at length 1.
TEST(BmpErrorTest, NoBytesGiveEmptyPicture)
{
    Picture picture = occupiedPicture();
    loadBitmapBytes(picture, {});
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
}

// One change to a valid file: bytes replace as many bytes of the base from offset on, and the load
// of the result must fail with message. The length of the file stays the same.
struct PatchCase
{
    std::string name;
    // A pointer to one of the constants above, which live as long as the program, so the rows of
    // the table share the two files without copying them.
    const std::vector<std::uint8_t> *base;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    std::string message;
};

// Failure messages name the row.
void PrintTo(const PatchCase &row, std::ostream *out)
{
    *out << row.name;
}

class PatchedFileTest : public testing::TestWithParam<PatchCase>
{};

// The parameter's base file is copied before it is changed, because other rows patch the same
// constant.
TEST_P(PatchedFileTest, IsRefused)
{
    std::vector<std::uint8_t> file = *GetParam().base;
    // std::copy overwrites in place and cannot lengthen the vector, so offset plus the number of
    // bytes must not exceed the file size. The tightest rows write two bytes at 64 in the 66-byte
    // run-length file.
    std::copy(GetParam().bytes.begin(), GetParam().bytes.end(),
              file.begin() + static_cast<long>(GetParam().offset));
    expectLoadFails(file, GetParam().message);
}

const auto *const kRgb = &kRgb24File;
// The stream of this file starts at offset 62 with 4, 1, 0, 1. Writing 0, 0 at 64 turns the end of
// the bitmap into an end of line, so the data runs out. Writing 0, 5 at 62 announces five literal
// pixels with two bytes left, and 0, 2 at 64 a delta whose two distances are missing.
const auto *const kRle = &kRle8File;

// Offsets count from the start of the file, numbers are little-endian: 10 is the start of the
// pixel data, 14 the header size, 18 the width, 22 the height, 26 the planes, 28 the depth and 30
// the compression. Values the reader rejects give kInvalid; plausible ones that need more bytes
// than there are give kReadError. OneRowTooMany, for instance, needs 3 rows of 8 bytes from offset
// 54, which ends at 78 in a file of 70 bytes.
INSTANTIATE_TEST_SUITE_P(
    Fields, PatchedFileTest,
    testing::Values(
        PatchCase{"SignatureNotBM", kRgb, 0, {'X', 'M'}, kInvalid},
        PatchCase{"SignatureLowerCase", kRgb, 0, {'b', 'm'}, kInvalid},
        PatchCase{"HeaderSizeZero", kRgb, 14, {0, 0, 0, 0}, kInvalid},
        PatchCase{"HeaderSize20", kRgb, 14, {20, 0, 0, 0}, kInvalid},
        PatchCase{"HeaderSize41", kRgb, 14, {41, 0, 0, 0}, kInvalid},
        PatchCase{"HeaderSizeHuge", kRgb, 14, {0xff, 0xff, 0xff, 0xff}, kInvalid},
        PatchCase{"WidthZero", kRgb, 18, {0, 0, 0, 0}, kInvalid},
        PatchCase{"WidthNegative", kRgb, 18, {0xfe, 0xff, 0xff, 0xff}, kInvalid},
        PatchCase{"HeightZero", kRgb, 22, {0, 0, 0, 0}, kInvalid},
        PatchCase{"HeightMostNegative", kRgb, 22, {0, 0, 0, 0x80}, kInvalid},
        PatchCase{"PlanesZero", kRgb, 26, {0, 0}, kInvalid},
        PatchCase{"PlanesTwo", kRgb, 26, {2, 0}, kInvalid},
        PatchCase{"DepthZero", kRgb, 28, {0, 0}, kInvalid},
        PatchCase{"DepthThree", kRgb, 28, {3, 0}, kInvalid},
        PatchCase{"DepthFortyEight", kRgb, 28, {48, 0}, kInvalid},
        PatchCase{"DepthSixtyFourRowsCutShort", kRgb, 28, {64, 0}, kReadError},
        PatchCase{"Rle8With24Bits", kRgb, 30, {1}, kInvalid},
        PatchCase{"Rle4With24Bits", kRgb, 30, {2}, kInvalid},
        PatchCase{"BitfieldsWith24Bits", kRgb, 30, {3}, kInvalid},
        PatchCase{"CompressionJpeg", kRgb, 30, {4}, kInvalid},
        PatchCase{"CompressionPng", kRgb, 30, {5}, kInvalid},
        PatchCase{"CompressionCmyk", kRgb, 30, {11}, kInvalid},
        PatchCase{"CompressionHuge", kRgb, 30, {0, 0, 0, 0x80}, kInvalid},
        PatchCase{"PixelDataInsideHeader", kRgb, 10, {53, 0, 0, 0}, kInvalid},
        PatchCase{"PixelDataAtStart", kRgb, 10, {0, 0, 0, 0}, kInvalid},
        PatchCase{"PixelDataBeyondEnd", kRgb, 10, {0, 1, 0, 0}, kReadError},
        PatchCase{"PixelDataFarBeyondEnd", kRgb, 10, {0xff, 0xff, 0xff, 0xff}, kReadError},
        PatchCase{"OneRowTooMany", kRgb, 22, {3, 0, 0, 0}, kReadError},
        PatchCase{
            "HugePictureInTinyFile", kRgb, 18, {0x60, 0xea, 0, 0, 0x60, 0xea, 0, 0}, kReadError},
        PatchCase{"WidestPictureInTinyFile",
                  kRgb,
                  18,
                  {0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f},
                  kReadError},
        PatchCase{"Rle8StoredTopDown", kRle, 22, {0xff, 0xff, 0xff, 0xff}, kInvalid},
        PatchCase{"Rle8With4Bits", kRle, 28, {4}, kInvalid},
        PatchCase{"Rle4With8Bits", kRle, 30, {2}, kInvalid},
        PatchCase{"RleWithoutEndOfBitmap", kRle, 64, {0, 0}, kReadError},
        PatchCase{"RleAbsoluteRunPastEnd", kRle, 62, {0, 5}, kReadError},
        PatchCase{"RleDeltaPastEnd", kRle, 64, {0, 2}, kReadError}),
    [](const auto &row) { return row.param.name; });

// A refusal that needs another header size or a list of masks, which changes the layout of the
// file and so cannot be made by patching bytes in place. The file is built from the layout
// instead.
struct LayoutCase
{
    std::string name;
    BmpLayout layout;
    std::string message;
};

// Failure messages name the row.
void PrintTo(const LayoutCase &row, std::ostream *out)
{
    *out << row.name;
}

class RefusedLayoutTest : public testing::TestWithParam<LayoutCase>
{};

TEST_P(RefusedLayoutTest, IsRefused)
{
    expectLoadFails(buildBmp(GetParam().layout), GetParam().message);
}

// Gives a 2 x 2 layout in which the arguments are the only thing that varies, so that a refusal
// can be traced to the header size, depth, compression or masks of the row.
BmpLayout layoutOf(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
                   std::vector<std::uint32_t> masks = {})
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = 2;
    layout.height = 2;
    layout.bitCount = bits;
    layout.compression = compression;
    layout.masks = std::move(masks);
    // Sixteen bytes are two rows of two 32-bit pixels, enough for depths up to 32, so those rows
    // are not refused for missing pixels. At 64 bits the picture would need 32 bytes; the 64-bit
    // rows still expect kInvalid, so the header has to be judged before the amount of data.
    layout.pixelData.assign(16, 0);
    return layout;
}

// Works on its own copy of the layout. MasksCutShort needs it because BI_BITFIELDS masks follow a
// 40-byte header directly, and the zero pixel bytes of layoutOf could otherwise be read as the
// masks.
BmpLayout withoutPixelData(BmpLayout layout)
{
    layout.pixelData.clear();
    return layout;
}

// Compression numbers depend on the header: in the 64-byte OS/2 header 3 is Huffman 1D and 4 is
// 24-bit run-length, whereas elsewhere 3 means bit fields. That is why the same 3 is paired with
// different depths here. The mask rows break one rule each: 0xf00f has a hole between its bits,
// and 0x1f0000 lies above the 16 bits of a pixel.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RefusedLayoutTest,
    testing::Values(
        LayoutCase{"HeaderSize100", layoutOf(100, 24, kBiRgb), kInvalid},
        LayoutCase{"HeaderSize128", layoutOf(128, 24, kBiRgb), kInvalid},
        LayoutCase{"Os2HuffmanWithTwoBits", layoutOf(64, 2, 3), kInvalid},
        LayoutCase{"Os2HuffmanWithFourBits", layoutOf(64, 4, 3), kInvalid},
        LayoutCase{"Os2Rle24WithEightBits", layoutOf(64, 8, 4), kInvalid},
        LayoutCase{"Os2Rle24WithThirtyTwoBits", layoutOf(64, 32, 4), kInvalid},
        LayoutCase{"Os2CompressionFive", layoutOf(64, 24, 5), kInvalid},
        LayoutCase{"Os2CompressionSix", layoutOf(64, 32, 6), kInvalid},
        LayoutCase{"Os2BitfieldsWithSixteenBits", layoutOf(64, 16, 3), kInvalid},
        LayoutCase{"SixtyFourBitsInCoreHeader", layoutOf(12, 64, kBiRgb), kInvalid},
        LayoutCase{"SixtyFourBitsInOs2Header", layoutOf(64, 64, kBiRgb), kInvalid},
        LayoutCase{"SixtyFourBitsWithBitfields", layoutOf(124, 64, kBiBitfields), kInvalid},
        LayoutCase{"Os2CoreSixteenBits", layoutOf(12, 16, kBiRgb), kInvalid},
        LayoutCase{"Os2CoreThirtyTwoBits", layoutOf(12, 32, kBiRgb), kInvalid},
        LayoutCase{"BitfieldsWithOneBit", layoutOf(40, 1, kBiBitfields, {1, 0, 0}), kInvalid},
        LayoutCase{"BitfieldsWithEightBits", layoutOf(40, 8, kBiBitfields, {1, 2, 4}), kInvalid},
        LayoutCase{"MaskWithGap", layoutOf(40, 16, kBiBitfields, {0xf00f, 0x00f0, 0x0f00}),
                   kInvalid},
        LayoutCase{"MaskBeyondSixteenBits",
                   layoutOf(40, 16, kBiBitfields, {0x1f0000, 0x03e0, 0x001f}), kInvalid},
        LayoutCase{"MaskWithGapInV4Header",
                   layoutOf(108, 32, kBiBitfields, {0xff00ff00, 0x00ff0000, 0xff}), kInvalid},
        LayoutCase{"AlphaBitfieldsWith24Bits", layoutOf(40, 24, kBiAlphaBitfields, {1, 2, 4, 8}),
                   kInvalid},
        LayoutCase{"JpegInV5Header", layoutOf(124, 0, kBiJpeg), kInvalid},
        LayoutCase{"PngInV5Header", layoutOf(124, 0, kBiPng), kInvalid},
        LayoutCase{"MasksCutShort", withoutPixelData(layoutOf(40, 16, kBiBitfields)), kReadError}),
    [](const auto &row) { return row.param.name; });

struct TruncationCase
{
    std::string name;
    // A function and not the bytes themselves, so that a file is built when its test runs and not
    // while the table is being registered.
    std::function<std::vector<std::uint8_t>()> file;
};

// Failure messages name the row.
void PrintTo(const TruncationCase &row, std::ostream *out)
{
    *out << row.name;
}

class TruncationTest : public testing::TestWithParam<TruncationCase>
{};

// Every prefix of a valid file, down to a single byte, ends before its headers or pixel data.
TEST_P(TruncationTest, EveryPrefixIsReadError)
{
    const std::vector<std::uint8_t> file = GetParam().file();
    {
        Picture whole;
        // If the whole file did not load, its prefixes would fail for the wrong reason, so the
        // test stops here in that case.
        ASSERT_NO_THROW(loadBitmapBytes(whole, file));
    }
    // Length 0 is left out because it gives an empty picture and no error, the full length because
    // it must load. Each file in the table must therefore need its very last byte: with surplus
    // bytes at the end, the longest prefixes would load and the test would fail.
    for (std::size_t length = 1; length < file.size(); ++length) {
        // Names the length in failure output, since the checks in expectLoadFails are the same
        // lines for each prefix.
        SCOPED_TRACE("length " + std::to_string(length));
        expectLoadFails({file.begin(), file.begin() + static_cast<long>(length)}, kReadError);
    }
}

// A 3 x 2 indexed picture for the truncation table. Its colours are not compared with anything
// there; what counts is that the whole file loads and the shorter ones do not.
BmpLayout smallIndexed(std::uint32_t headerSize, std::uint16_t bits)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = 3;
    layout.height = 2;
    layout.bitCount = bits;
    layout.palette = {colorFromRgb(1, 2, 3), colorFromRgb(4, 5, 6), colorFromRgb(7, 8, 9)};
    layout.pixelData = packRows({{0, 1, 2}, {2, 1, 0}}, bits, StoredOrder::BottomUp);
    return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TruncationTest,
    testing::Values(
        TruncationCase{"Rgb24", [] { return kRgb24File; }},
        TruncationCase{"Rle8", [] { return kRle8File; }},
        TruncationCase{"Indexed4WithTable", [] { return buildBmp(smallIndexed(40, 4)); }},
        TruncationCase{"Os2CoreIndexed8", [] { return buildBmp(smallIndexed(12, 8)); }},
        TruncationCase{"V5Indexed1", [] { return buildBmp(smallIndexed(124, 1)); }},
        TruncationCase{"Bitfields16AfterInfoHeader",
                       [] {
                           BmpLayout layout = layoutOf(40, 16, kBiBitfields, {0xf800, 0x7e0, 0x1f});
                           // Two 16-bit pixels make a row of 4 bytes, so 8 bytes are exactly the
                           // two rows. The 16 bytes set by layoutOf would leave 8 unused ones, and
                           // a file cut within those would still load.
                           layout.pixelData.assign(8, 0x5a);
                           return buildBmp(layout);
                       }},
        TruncationCase{"Rle4WithDelta",
                       [] {
                           BmpLayout layout = smallIndexed(40, 4);
                           layout.compression = kBiRle4;
                           // A run of two pixels, a delta of one column and one row, three literal
                           // pixels packed in two bytes, and the end of the bitmap. The run and
                           // the delta lead to column 3, which equals the width, so the literal
                           // pixels fall beyond the right edge and the whole file must load all
                           // the same.
                           layout.pixelData = {2, 0x12, 0, 2, 1, 1, 0, 3, 0x12, 0x30, 0, 1};
                           return buildBmp(layout);
                       }}),
    [](const auto &row) { return row.param.name; });

TEST(BmpMemoryTest, PictureTooLargeForMemoryGivesSystemMessage)
{
    // The largest picture a header can describe, as run-length data that ends at once: a valid
    // file of a few bytes whose pixels no machine could hold.
    BmpLayout layout = layoutOf(40, 8, kBiRle8);
    // 0x7fffffff is the largest positive value of the signed size fields. At four bytes a pixel
    // the picture takes 2^64 - 2^34 + 4 bytes, which just fits an unsigned 64-bit number but would
    // overflow a signed one.
    layout.width = 0x7fffffff;
    layout.height = 0x7fffffff;
    // The escape 0, 1 ends the bitmap at once, so the stream is complete and cannot be refused as
    // short before memory becomes the obstacle.
    layout.pixelData = {0, 1};
    expectLoadFails(buildBmp(layout), std::string("メモリを確保できません"));
}

TEST(BmpMemoryTest, ReaderRefusesPixelsBeyondItsLimit)
{
    const std::vector<std::uint8_t> file = bitmapBytes(randomPicture(10, 10, 5));
    // The limit counts decoded pixels at four bytes each, here 400, whatever the depth in the
    // file.
    constexpr std::uint64_t kPixelBytes = 10 * 10 * 4;

    MemorySource fits(file);
    // A limit equal to the need is enough; the second half of the test shows that 399 bytes are
    // not.
    EXPECT_EQ(BmpReader({.memoryBytes = kPixelBytes}).read(fits).pixels.size(), 100u);

    // The second read gets a source of its own, so that it cannot depend on where the first one
    // stopped.
    MemorySource tooLarge(file);
    try {
        BmpReader({.memoryBytes = kPixelBytes - 1}).read(tooLarge);
        ADD_FAILURE() << "the read succeeded";
    } catch (const PictureError &error) {
        // Both sides may be plain character pointers, so the text has to be compared with
        // EXPECT_STREQ; EXPECT_EQ would compare addresses.
        EXPECT_STREQ(error.what(), "メモリを確保できません");
    }
}

TEST(BmpMemoryTest, MissingDataIsFoundBeforeTheLimitIsConsulted)
{
    // A header claiming 60000 x 60000 pixels in a 70-byte file is refused as short, not as too
    // large: the length check comes first, before any memory is asked for.
    std::vector<std::uint8_t> file = kRgb24File;
    // 0x60, 0xea is 0xea60 in little-endian order, or 60000. The eight bytes go to offset 18 and
    // cover the width and the height, which follows it at 22.
    const std::vector<std::uint8_t> size = {0x60, 0xea, 0, 0, 0x60, 0xea, 0, 0};
    std::copy(size.begin(), size.end(), file.begin() + 18);
    MemorySource source(file);
    try {
        // With a limit of zero bytes no pixel is allowed, so a reader that looked at the limit
        // first would throw the memory message and not kReadError.
        BmpReader({.memoryBytes = 0}).read(source);
        ADD_FAILURE() << "the read succeeded";
    } catch (const PictureError &error) {
        EXPECT_EQ(error.what(), kReadError);
    }
}

} // namespace
