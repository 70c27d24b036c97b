// Decoding of the header variants, depths and compressions the reader accepts, each checked
// against colours the test derives from the values it stored.

#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/TestSupport.h"

#include <bit>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;

// Gives values from 0 to maximum inclusive, top row first. The seed repeats the sequence within
// one standard library, but the results of uniform_int_distribution may differ between libraries.
// Expected colours must therefore be derived from the returned rows and never written down as
// constants.
Rows randomRows(int width, int height, std::uint32_t maximum, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> values(0, maximum);
    Rows rows(static_cast<std::size_t>(height),
              std::vector<std::uint32_t>(static_cast<std::size_t>(width)));
    for (auto &row : rows) {
        for (auto &value : row) {
            value = values(random);
        }
    }
    return rows;
}

// A table of count distinct colours.
std::vector<TColor> distinctPalette(std::size_t count)
{
    std::vector<TColor> palette;
    for (std::size_t i = 0; i < count; ++i) {
        // The cast keeps the low eight bits, so entries are distinct only up to a count of 256,
        // the largest table an 8-bit picture can use.
        const auto step = static_cast<std::uint8_t>(i);
        // The three channels follow different rules, so that swapped channels show up. Entry 3,
        // for example, is red 3, green 252 and blue 22.
        palette.push_back(colorFromRgb(step, static_cast<std::uint8_t>(255 - step),
                                       static_cast<std::uint8_t>(step * 7 + 1)));
    }
    return palette;
}

// What an index shows: its table entry, or black beyond the end of the table.
std::vector<std::uint32_t> expectedIndexed(const Rows &rows, const std::vector<TColor> &palette)
{
    std::vector<std::uint32_t> pixels;
    for (const auto &row : rows) {
        for (const std::uint32_t index : row) {
            // An index past the table is not an error for the reader, so the expectation has to
            // cover it too. The comparison also keeps palette[index] within bounds.
            pixels.push_back(index < palette.size() ? pixelFromColor(palette[index]) : kBlack);
        }
    }
    return pixels;
}

// Loads into a new picture, so no earlier content can hide a row that was not written. A refused
// file throws out of this function and fails the calling test.
Picture decode(const std::vector<std::uint8_t> &bytes)
{
    Picture picture;
    loadBitmapBytes(picture, bytes);
    return picture;
}

struct HeaderCase
{
    std::string name;
    std::uint32_t headerSize;
};

// Failure messages name the row.
void PrintTo(const HeaderCase &row, std::ostream *out)
{
    *out << row.name;
}

class HeaderVariantTest : public testing::TestWithParam<HeaderCase>
{};

// The same picture is stored behind each header, so differences in the result come from how the
// header and table are read. Its six colours cover the indices 0 to 5, which means no pixel
// depends on the rule for missing entries.
TEST_P(HeaderVariantTest, DecodesEightBitIndexedPicture)
{
    const std::vector<TColor> palette = distinctPalette(6);
    const Rows rows = randomRows(5, 3, 5, 21);
    BmpLayout layout;
    layout.headerSize = GetParam().headerSize;
    layout.width = 5;
    layout.height = 3;
    layout.bitCount = 8;
    layout.palette = palette;
    // The 12-byte and 16-byte headers end before the field for the number of colours, so there the
    // length of the table has to be found without it.
    layout.colorsUsed = 6;
    layout.pixelData = packRows(rows, 8, StoredOrder::BottomUp);

    const Picture picture = decode(buildBmp(layout));
    EXPECT_EQ(picture.width(), 5);
    EXPECT_EQ(picture.height(), 3);
    EXPECT_EQ(pixelsOf(picture), expectedIndexed(rows, palette));
}

// Checks pixels without a colour table behind each header. Three pixels take 9 bytes and a row 12,
// so a reader that skipped the padding would shift the rows after the first stored one.
TEST_P(HeaderVariantTest, DecodesTwentyFourBitPicture)
{
    const Rows rows = randomRows(3, 4, 0xffffff, 22);
    BmpLayout layout;
    layout.headerSize = GetParam().headerSize;
    layout.width = 3;
    layout.height = 4;
    layout.bitCount = 24;
    layout.pixelData = packRows(rows, 24, StoredOrder::BottomUp);

    std::vector<std::uint32_t> expected;
    for (const auto &row : rows) {
        for (const std::uint32_t bgr : row) {
            // The stored number already has red in bits 16 to 23 and blue in the lowest ones, as
            // the picture's pixels do. Only the opaque alpha has to be added.
            expected.push_back(0xff000000u | bgr);
        }
    }
    EXPECT_EQ(pixelsOf(decode(buildBmp(layout))), expected);
}

// The parameters apply to both tests of the suite, so a header size added here is checked with
// indexed and with 24-bit pixels.
INSTANTIATE_TEST_SUITE_P(Headers, HeaderVariantTest,
                         testing::Values(HeaderCase{"Os2Core12", 12}, HeaderCase{"Os2Short16", 16},
                                         HeaderCase{"Info40", 40}, HeaderCase{"V2Info52", 52},
                                         HeaderCase{"V3Info56", 56}, HeaderCase{"Os2Full64", 64},
                                         HeaderCase{"V4Header108", 108},
                                         HeaderCase{"V5Header124", 124}),
                         [](const auto &row) { return row.param.name; });

struct IndexedCase
{
    std::string name;
    int bits;
    int width;
    // Decides both the sign of the stored height and the order in which the rows are packed; the
    // two must agree or the picture would appear upside down.
    StoredOrder order;
};

// Failure messages name the row.
void PrintTo(const IndexedCase &row, std::ostream *out)
{
    *out << row.name;
}

class IndexedDepthTest : public testing::TestWithParam<IndexedCase>
{};

// Uses a full table, 2, 4, 16 or 256 entries according to the depth, so that each possible index
// has a colour of its own.
TEST_P(IndexedDepthTest, EveryIndexShowsItsTableColour)
{
    const IndexedCase &param = GetParam();
    const std::uint32_t entries = 1u << param.bits;
    const std::vector<TColor> palette = distinctPalette(entries);
    // The upper bound is inclusive, hence entries - 1. With 4 bits the indices run from 0 to 15.
    const Rows rows = randomRows(param.width, 3, entries - 1, 23);
    BmpLayout layout;
    layout.width = param.width;
    // A negative height marks rows stored from the top. The picture must still report a height of
    // 3, and the expected pixels are the same for either order because rows starts at the top in
    // both.
    layout.height = param.order == StoredOrder::TopDown ? -3 : 3;
    layout.bitCount = static_cast<std::uint16_t>(param.bits);
    layout.palette = palette;
    layout.pixelData = packRows(rows, param.bits, param.order);

    const Picture picture = decode(buildBmp(layout));
    EXPECT_EQ(picture.width(), param.width);
    EXPECT_EQ(picture.height(), 3);
    EXPECT_EQ(pixelsOf(picture), expectedIndexed(rows, palette));
}

// The widths leave the last byte or the last four-byte group of a row partly filled. 33 one-bit
// pixels need 5 bytes and are stored in 8; 9 four-bit pixels also need 5 bytes; 7 eight-bit pixels
// need one byte of padding.
INSTANTIATE_TEST_SUITE_P(
    Depths, IndexedDepthTest,
    testing::Values(IndexedCase{"OneBitWidth1", 1, 1, StoredOrder::BottomUp},
                    IndexedCase{"OneBitWidth13", 1, 13, StoredOrder::BottomUp},
                    IndexedCase{"OneBitWidth33TopDown", 1, 33, StoredOrder::TopDown},
                    IndexedCase{"TwoBitWidth5", 2, 5, StoredOrder::BottomUp},
                    IndexedCase{"TwoBitWidth7TopDown", 2, 7, StoredOrder::TopDown},
                    IndexedCase{"FourBitWidth3", 4, 3, StoredOrder::BottomUp},
                    IndexedCase{"FourBitWidth9TopDown", 4, 9, StoredOrder::TopDown},
                    IndexedCase{"EightBitWidth1", 8, 1, StoredOrder::BottomUp},
                    IndexedCase{"EightBitWidth6", 8, 6, StoredOrder::BottomUp},
                    IndexedCase{"EightBitWidth7TopDown", 8, 7, StoredOrder::TopDown}),
    [](const auto &row) { return row.param.name; });

// Keeps three counts apart: the entries really stored, the number the header claims, and the
// number the reader may use as a result.
struct PaletteCase
{
    std::string name;
    int bits;
    std::size_t storedEntries;
    // Zero is the format's way of leaving the count to the depth, so TableEndsAtPixelData asks for
    // 256 entries although 5 are stored.
    std::uint32_t colorsUsed;
    // The entries the reader may use; indices from here on have none.
    std::size_t usableEntries;
};

// Failure messages name the row.
void PrintTo(const PaletteCase &row, std::ostream *out)
{
    *out << row.name;
}

class ShortPaletteTest : public testing::TestWithParam<PaletteCase>
{};

// Expected colours come from the usable part of the table only, so a reader that took pixel data
// for further entries would fail, as would one that refused the file.
TEST_P(ShortPaletteTest, IndicesWithoutEntryAreBlack)
{
    const PaletteCase &param = GetParam();
    const std::uint32_t maxIndex = (1u << param.bits) - 1;
    const std::vector<TColor> stored = distinctPalette(param.storedEntries);
    Rows rows = randomRows(9, 4, maxIndex, 24);
    // Puts the highest index into the picture regardless of what the random values give. Apart
    // from the one-bit row, where both indices have an entry, it has none and must be black.
    rows[0][0] = maxIndex;
    // Index 0 is the counterpart: it has a colour in each row except NoTableAtAll, so a reader
    // that made everything black would be caught.
    rows[0][1] = 0;
    BmpLayout layout;
    layout.width = 9;
    layout.height = 4;
    layout.bitCount = static_cast<std::uint16_t>(param.bits);
    layout.colorsUsed = param.colorsUsed;
    layout.palette = stored;
    layout.pixelData = packRows(rows, param.bits, StoredOrder::BottomUp);

    // The range is cut out by iterators, so usableEntries must not exceed storedEntries.
    const std::vector<TColor> usable(stored.begin(),
                                     stored.begin() + static_cast<long>(param.usableEntries));
    EXPECT_EQ(pixelsOf(decode(buildBmp(layout))), expectedIndexed(rows, usable));
}

// The usable count is the smallest of the stored entries, the claimed count unless it is zero, and
// the number of indices at that depth. ColorsUsedBeyondDepth claims 1000 but has 2 for one bit;
// ColorsUsedSmallerThanStoredTable stores 4 but may use 2, so indices 2 and 3 are black there.
INSTANTIATE_TEST_SUITE_P(Tables, ShortPaletteTest,
                         testing::Values(PaletteCase{"ColorsUsedBelowDepth", 8, 3, 3, 3},
                                         PaletteCase{"TableEndsAtPixelData", 8, 5, 0, 5},
                                         PaletteCase{"ColorsUsedBeyondStoredTable", 4, 4, 16, 4},
                                         PaletteCase{"ColorsUsedBeyondDepth", 1, 2, 1000, 2},
                                         PaletteCase{"NoTableAtAll", 4, 0, 0, 0},
                                         PaletteCase{"ColorsUsedSmallerThanStoredTable", 2, 4, 2,
                                                     2}),
                         [](const auto &row) { return row.param.name; });

// Holds the masks twice because they can differ: with BI_RGB the pixels have a fixed format
// whatever the file declares. declaredMasks may have a fourth entry for alpha, while masks needs
// exactly the three that the test reads.
struct BitfieldCase
{
    std::string name;
    std::uint32_t headerSize;
    int bits;
    std::uint32_t compression;
    // What the file declares (after or inside the header)...
    std::vector<std::uint32_t> declaredMasks;
    // ... and the red, green and blue masks the pixels are in.
    std::vector<std::uint32_t> masks;
    StoredOrder order;
};

// Failure messages name the row.
void PrintTo(const BitfieldCase &row, std::ostream *out)
{
    *out << row.name;
}

class BitfieldTest : public testing::TestWithParam<BitfieldCase>
{};

// Cuts one channel out of a pixel, moves it down to bit 0 and has it scaled from its own width.
// For the mask 0x07e0 and the word 0xffff the shift is 5, the value 63 and the width 6. The count
// of set bits is the width only if the mask has no gaps.
std::uint32_t expectedChannel(std::uint32_t word, std::uint32_t mask)
{
    // Without set bits countr_zero gives 32, and shifting a 32-bit value by 32 is undefined, so a
    // missing channel has to be answered before that. It counts as 0.
    if (mask == 0) {
        return 0;
    }
    return expandChannel((word & mask) >> std::countr_zero(mask), std::popcount(mask));
}

// Fills the pixels with random words, bits outside the masks included, so a reader that let those
// bits into a channel would fail. The alpha of the result is always full.
TEST_P(BitfieldTest, ChannelsAreScaledToFullRange)
{
    const BitfieldCase &param = GetParam();
    // A 16-bit pixel has no room for larger values, so the bound keeps the words equal to what the
    // file can store.
    const std::uint32_t maxWord = param.bits == 16 ? 0xffffu : 0xffffffffu;
    Rows rows = randomRows(7, 3, maxWord, 25);
    // With all bits set each channel that has a mask is at its maximum, and the zero word next to
    // it at its minimum. The ends of the scale are thus tested whatever the random values are.
    rows[0][0] = maxWord;
    rows[0][1] = 0;
    BmpLayout layout;
    layout.headerSize = param.headerSize;
    layout.width = 7;
    layout.height = param.order == StoredOrder::TopDown ? -3 : 3;
    layout.bitCount = static_cast<std::uint16_t>(param.bits);
    layout.compression = param.compression;
    // Taken from declaredMasks, whereas the expectation below uses masks; Rgb16IgnoresHeaderMasks
    // relies on this difference.
    layout.masks = param.declaredMasks;
    layout.pixelData = packRows(rows, param.bits, param.order);

    std::vector<std::uint32_t> expected;
    for (const auto &row : rows) {
        for (const std::uint32_t word : row) {
            expected.push_back(0xff000000u | (expectedChannel(word, param.masks[0]) << 16) |
                               (expectedChannel(word, param.masks[1]) << 8) |
                               expectedChannel(word, param.masks[2]));
        }
    }
    EXPECT_EQ(pixelsOf(decode(buildBmp(layout))), expected);
}

// Bit 15 belongs to no channel in this format. A random word may have it set, and the picture must
// not change because of it.
const std::vector<std::uint32_t> k555 = {0x7c00, 0x03e0, 0x001f};
const std::vector<std::uint32_t> k565 = {0xf800, 0x07e0, 0x001f};
const std::vector<std::uint32_t> k888 = {0xff0000, 0x00ff00, 0x0000ff};

// Channel widths run from 1 bit to all 32, so narrow ones have to be widened and those above 8
// bits reduced. The mask 0xffc0 has 10 bits, 0x01ffff80 has 18 and 0xffffffff takes the whole
// word, leaving green and blue without a mask. Rgb16IgnoresHeaderMasks declares 565 in the header
// but uses BI_RGB, so its pixels are still 555. A fourth mask of zero declares that there is no
// alpha.
INSTANTIATE_TEST_SUITE_P(
    Masks, BitfieldTest,
    testing::Values(
        BitfieldCase{"Rgb16Means555", 40, 16, kBiRgb, {}, k555, StoredOrder::BottomUp},
        BitfieldCase{"Rgb16IgnoresHeaderMasks", 108, 16, kBiRgb, k565, k555, StoredOrder::BottomUp},
        BitfieldCase{"Bitfields565", 40, 16, kBiBitfields, k565, k565, StoredOrder::BottomUp},
        BitfieldCase{"Bitfields565TopDown", 40, 16, kBiBitfields, k565, k565, StoredOrder::TopDown},
        BitfieldCase{"AlphaBitfields444WithoutAlphaMask",
                     40,
                     16,
                     kBiAlphaBitfields,
                     {0x0f00, 0x00f0, 0x000f, 0},
                     {0x0f00, 0x00f0, 0x000f},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields16OneNineTwo",
                     40,
                     16,
                     kBiBitfields,
                     {0x0800, 0x01ff, 0x0600},
                     {0x0800, 0x01ff, 0x0600},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields16TenBitGreen",
                     40,
                     16,
                     kBiBitfields,
                     {0x0038, 0xffc0, 0x0007},
                     {0x0038, 0xffc0, 0x0007},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields32SixSeventeenFive",
                     40,
                     32,
                     kBiBitfields,
                     {0x0fc00000, 0x003fffe0, 0x0000001f},
                     {0x0fc00000, 0x003fffe0, 0x0000001f},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields32ElevenElevenTen",
                     40,
                     32,
                     kBiBitfields,
                     {0xffe00000, 0x001ffc00, 0x000003ff},
                     {0xffe00000, 0x001ffc00, 0x000003ff},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields32SevenEighteenSeven",
                     40,
                     32,
                     kBiBitfields,
                     {0xfe000000, 0x01ffff80, 0x0000007f},
                     {0xfe000000, 0x01ffff80, 0x0000007f},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields16OneBitGreen",
                     40,
                     16,
                     kBiBitfields,
                     {0xfe00, 0x0100, 0x00ff},
                     {0xfe00, 0x0100, 0x00ff},
                     StoredOrder::BottomUp},
        BitfieldCase{"V2HeaderMasks565", 52, 16, kBiBitfields, k565, k565, StoredOrder::BottomUp},
        BitfieldCase{"V3HeaderAlphaBitfieldsWithoutAlphaMask",
                     56,
                     32,
                     kBiAlphaBitfields,
                     {0x00ff0000, 0x0000ff00, 0x000000ff, 0},
                     k888,
                     StoredOrder::BottomUp},
        BitfieldCase{"V4HeaderMasks565", 108, 16, kBiBitfields, k565, k565, StoredOrder::BottomUp},
        BitfieldCase{"V5HeaderMasks101010",
                     124,
                     32,
                     kBiBitfields,
                     {0x3ff00000, 0x000ffc00, 0x000003ff},
                     {0x3ff00000, 0x000ffc00, 0x000003ff},
                     StoredOrder::TopDown},
        BitfieldCase{"Rgb32Means888", 40, 32, kBiRgb, {}, k888, StoredOrder::BottomUp},
        BitfieldCase{"Rgb32TopDown", 40, 32, kBiRgb, {}, k888, StoredOrder::TopDown},
        BitfieldCase{"Bitfields32Reordered",
                     40,
                     32,
                     kBiBitfields,
                     {0xff000000, 0x00000ff0, 0x00ff0000},
                     {0xff000000, 0x00000ff0, 0x00ff0000},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields32WideRed",
                     40,
                     32,
                     kBiBitfields,
                     {0xffffff00, 0x000000f0, 0x0000000f},
                     {0xffffff00, 0x000000f0, 0x0000000f},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields32FullWordRed",
                     40,
                     32,
                     kBiBitfields,
                     {0xffffffff, 0, 0},
                     {0xffffffff, 0, 0},
                     StoredOrder::BottomUp},
        BitfieldCase{"Bitfields32NoBlue",
                     40,
                     32,
                     kBiBitfields,
                     {0xff0000, 0x00ff00, 0},
                     {0xff0000, 0x00ff00, 0},
                     StoredOrder::BottomUp},
        BitfieldCase{"Os2Full64Rgb32", 64, 32, kBiRgb, {}, k888, StoredOrder::BottomUp}),
    [](const auto &row) { return row.param.name; });

} // namespace
