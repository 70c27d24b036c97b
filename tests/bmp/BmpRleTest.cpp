// Run-length encoded pixel data (BI_RLE8, BI_RLE4, and OS/2's RLE24): runs, absolute stretches,
// deltas, early ends. Each row gives the stream as bytes and the picture it must give, from the
// top: a hexadecimal digit is that colour table index (for RLE24 the colour of that entry, spelt
// out as blue, green and red bytes), '.' black: a pixel the stream skips, or whose index has no
// entry in the table.

#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Feeds small hand-made RLE bitmaps to the loader and compares the decoded pixels with a picture
// drawn as text. A row's stream goes through rleLayout and buildBmp into loadBitmapBytes, while
// its grid goes through expectedFromGrid. Both sides take their colours from rleTable, so a digit
// in the grid and an index in the stream mean the same colour. RLE8 and RLE4 streams are written
// as raw bytes; RLE24 streams are put together from run, literal, delta and the end codes by
// joined. A second suite passes RLE24 files that must be refused and checks the error text.
constexpr std::size_t kTableEntries = 16;
// The compression value of RLE24 in an OS/2 2.x header.
constexpr std::uint32_t kOs2Rle24 = 4;

std::vector<TColor> rleTable()
{
    std::vector<TColor> table;
    for (std::size_t i = 0; i < kTableEntries; ++i) {
        // Steps go from 3 to 243, so they fit a byte and no two entries are equal. With blue fixed
        // at 0x40 no entry is black either, which keeps a painted pixel distinct from a skipped
        // one.
        const auto step = static_cast<std::uint8_t>(i * 16 + 3);
        table.push_back(colorFromRgb(step, static_cast<std::uint8_t>(255 - step), 0x40));
    }
    return table;
}

// Flattens the grid row by row from the top. A cell other than '.' must be a hexadecimal digit:
// std::stoul throws on anything else, and one digit cannot exceed 15, the last table index.
std::vector<std::uint32_t> expectedFromGrid(const std::vector<std::string> &grid)
{
    const std::vector<TColor> table = rleTable();
    std::vector<std::uint32_t> pixels;
    for (const std::string &row : grid) {
        for (const char cell : row) {
            const TColor color = cell == '.' ? colorFromRgb(0, 0, 0)
                                             : table[std::stoul(std::string(1, cell), nullptr, 16)];
            pixels.push_back(pixelFromColor(color));
        }
    }
    return pixels;
}

// RLE24 stream pieces: the codes of RLE8 with a pixel of three bytes for each index.
using Bytes = std::vector<std::uint8_t>;

Bytes triple(std::size_t index)
{
    const TColor color = rleTable()[index];
    // File order is blue first: index 5 has step 83, so it gives 64, 172, 83.
    return {blueOf(color), greenOf(color), redOf(color)};
}

// A count of 0 would not be a run, since a zero first byte introduces the escape codes. run(4, 1)
// gives 4, 64, 236, 19.
Bytes run(std::uint8_t count, std::size_t index)
{
    Bytes bytes = {count};
    const Bytes pixel = triple(index);
    bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

// Absolute mode: the pixels as they are, padded to a 16-bit boundary.
Bytes literal(const std::vector<std::size_t> &indices)
{
    // The second byte is the pixel count, not the byte count. It has to be 3 to 255, because 0, 1
    // and 2 after a zero byte mean end of line, end of bitmap and delta.
    Bytes bytes = {0, static_cast<std::uint8_t>(indices.size())};
    for (const std::size_t index : indices) {
        const Bytes pixel = triple(index);
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    }
    // The two code bytes are even, so the parity is that of the pixel bytes: 3 pixels make 2 + 9 =
    // 11 bytes and need one more, 4 pixels make 14 and need none.
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

// count indices 0, 1, ... 15, 0, 1, ... and the grid row they give.
std::vector<std::size_t> cycledIndices(std::size_t count)
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < count; ++i) {
        indices.push_back(i % kTableEntries);
    }
    return indices;
}

std::string cycledGrid(std::size_t count)
{
    std::string row;
    // Built from the same indices as the stream, so the two cannot drift apart; 255 pixels end on
    // index 14, the digit 'e'.
    for (const std::size_t index : cycledIndices(count)) {
        row += "0123456789abcdef"[index];
    }
    return row;
}

// Ends the current row; painting goes on at the left edge of the row above, as the rows are stored
// bottom-up.
const Bytes kEndOfLine = {0, 0};
const Bytes kEndOfBitmap = {0, 1};

// Both distances are unsigned and count from the current position, so a delta can move neither
// left nor down.
Bytes delta(std::uint8_t right, std::uint8_t up)
{
    return {0, 2, right, up};
}

Bytes joined(const std::vector<Bytes> &pieces)
{
    Bytes bytes;
    for (const Bytes &piece : pieces) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

struct RleCase
{
    // Also used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    std::uint32_t compression;
    std::vector<std::uint8_t> stream;
    // Also sets the bitmap's size: width from the first row, height from the number of rows. There
    // must be at least one row, and all must be equally long.
    std::vector<std::string> expected;
};

// Failure messages name the row.
void PrintTo(const RleCase &row, std::ostream *out)
{
    *out << row.name;
}

class RleTest : public testing::TestWithParam<RleCase>
{};

// RLE8 and RLE4 with the colour table; RLE24 exists only in the OS/2 2.x header, whose
// compression 4 it is.
BmpLayout rleLayout(std::uint32_t compression, int width, int height, Bytes stream)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.compression = compression;
    if (compression == kOs2Rle24) {
        // The 64-byte header is what makes 4 mean RLE24; in a Windows header the same value stands
        // for JPEG. No palette is set, since the stream carries the colours themselves.
        layout.headerSize = 64;
        layout.bitCount = 24;
    } else {
        // Anything other than kBiRle8 is laid out as 4 bits a pixel here.
        layout.bitCount = compression == kBiRle8 ? 8 : 4;
        layout.palette = rleTable();
    }
    layout.pixelData = std::move(stream);
    return layout;
}

TEST_P(RleTest, DecodesStream)
{
    const RleCase &param = GetParam();
    const BmpLayout layout =
        rleLayout(param.compression, static_cast<int>(param.expected.front().size()),
                  static_cast<int>(param.expected.size()), param.stream);

    Picture picture;
    loadBitmapBytes(picture, buildBmp(layout));
    // The sizes are compared on their own because the pixel list is flat: 2 by 3 and 3 by 2 both
    // give six pixels.
    EXPECT_EQ(picture.width(), layout.width);
    EXPECT_EQ(picture.height(), layout.height);
    EXPECT_EQ(pixelsOf(picture), expectedFromGrid(param.expected));
}

// Streams start with the bottom row, so the expected rows read in the opposite order. In
// Rle8DeltaSkipsRightAndUp, 1 1 paints column 0 of the bottom row and leaves the position at
// column 1; 0 2 1 1 moves to column 2 one row up; 1 2 paints there and moves on to column 3; 0 2 0
// 1 goes up one row, where 1 3 paints the last pixel. In RLE4 a run alternates the two nibbles of
// its byte: 5 0x12 gives 12121. An RLE4 absolute stretch of 5 pixels takes 3 bytes, so a padding
// byte follows.
INSTANTIATE_TEST_SUITE_P(
    Streams, RleTest,
    testing::Values(
        RleCase{"Rle8EncodedRuns",
                kBiRle8,
                {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 4, 5, 0, 1},
                {"5555", "2233", "1111"}},
        RleCase{"Rle8AbsoluteOddLengthIsPadded",
                kBiRle8,
                {0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 0, 4, 5, 6, 7, 8, 0, 1},
                {"5678", "1234"}},
        RleCase{"Rle8DeltaSkipsRightAndUp",
                kBiRle8,
                {1, 1, 0, 2, 1, 1, 1, 2, 0, 2, 0, 1, 1, 3, 0, 1},
                {"...3", "..2.", "1..."}},
        RleCase{
            "Rle8EndOfBitmapLeavesRestSkipped", kBiRle8, {2, 7, 0, 1}, {"....", "....", "77.."}},
        RleCase{"Rle8EndOfLineLeavesRestOfRowSkipped",
                kBiRle8,
                {1, 9, 0, 0, 3, 10, 0, 1},
                {"aaa.", "9..."}},
        RleCase{"Rle8RunClippedAtRightEdge", kBiRle8, {9, 3, 0, 0, 1, 4, 0, 1}, {"4..", "333"}},
        RleCase{"Rle8AbsoluteClippedAtRightEdge", kBiRle8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {"123"}},
        RleCase{"Rle8RowsBeyondTopIgnored",
                kBiRle8,
                {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 0, 0, 2, 0, 9, 2, 4, 0, 1},
                {"22", "11"}},
        RleCase{"Rle8IndexBeyondTableIsBlack", kBiRle8, {2, 200, 1, 6, 0, 1}, {"..6"}},
        RleCase{
            "Rle8EndOfLineAfterFullRow", kBiRle8, {3, 1, 0, 0, 3, 2, 0, 0, 0, 1}, {"222", "111"}},
        RleCase{"Rle4RunAlternatesNibbles",
                kBiRle4,
                {5, 0x12, 0, 0, 6, 0xab, 0, 1},
                {"ababab", "12121."}},
        RleCase{"Rle4AbsoluteOddCountIsPadded",
                kBiRle4,
                {0, 5, 0x12, 0x34, 0x50, 0, 1, 0xf0, 0, 1},
                {"12345f"}},
        RleCase{"Rle4AbsoluteEvenBytesNeedNoPadding",
                kBiRle4,
                {0, 3, 0x12, 0x30, 2, 0xcd, 0, 1},
                {"123cd"}},
        RleCase{"Rle4DeltaSkipsRightAndUp",
                kBiRle4,
                {2, 0x11, 0, 2, 2, 1, 1, 0x20, 0, 1},
                {"....2", "11..."}},
        RleCase{"Rle4EndOfBitmapLeavesRestSkipped", kBiRle4, {3, 0x77, 0, 1}, {"....", "777."}},
        RleCase{"Rle4DeltaBeyondTopStopsPainting",
                kBiRle4,
                {1, 0x10, 0, 2, 0, 200, 4, 0x22, 0, 1},
                {"1..."}},
        RleCase{"Rle4FarDeltaBeyondRightEdge",
                kBiRle4,
                {0, 2, 255, 0, 2, 0x33, 0, 0, 1, 0x40, 0, 1},
                {"4..", "..."}},
        RleCase{"Rle24EncodedRuns",
                kOs2Rle24,
                joined({run(4, 1), kEndOfLine, run(2, 2), run(2, 3), kEndOfLine, run(4, 5),
                        kEndOfBitmap}),
                {"5555", "2233", "1111"}},
        RleCase{"Rle24AbsoluteOddCountIsPadded",
                kOs2Rle24,
                joined({literal({1, 2, 3}), run(1, 4), kEndOfLine, literal({5, 6, 7, 8}),
                        kEndOfBitmap}),
                {"5678", "1234"}},
        RleCase{"Rle24LongestAbsoluteRun",
                kOs2Rle24,
                joined({literal(cycledIndices(255)), kEndOfBitmap}),
                {cycledGrid(255)}},
        RleCase{"Rle24DeltaSkipsRightAndUp",
                kOs2Rle24,
                joined({run(1, 1), delta(1, 1), run(1, 2), delta(0, 1), run(1, 3), kEndOfBitmap}),
                {"...3", "..2.", "1..."}},
        RleCase{"Rle24EndOfBitmapLeavesRestSkipped",
                kOs2Rle24,
                joined({run(2, 7), kEndOfBitmap}),
                {"....", "77.."}},
        RleCase{"Rle24RunClippedAtRightEdge",
                kOs2Rle24,
                joined({run(9, 3), kEndOfLine, literal({4, 5, 6, 7, 8}), kEndOfBitmap}),
                {"456", "333"}},
        RleCase{"Rle24RowsBeyondTopIgnored",
                kOs2Rle24,
                joined({run(2, 1), kEndOfLine, run(2, 2), kEndOfLine, run(2, 3), kEndOfBitmap}),
                {"22", "11"}}),
    [](const auto &row) { return row.param.name; });

BmpLayout rle24(int width, int height, Bytes stream)
{
    return rleLayout(kOs2Rle24, width, height, std::move(stream));
}

struct Rle24ErrorCase
{
    std::string name;
    BmpLayout layout;
    // The exact text expected from the PictureError, not just a part of it.
    std::string message;
};

// Failure messages name the row.
void PrintTo(const Rle24ErrorCase &row, std::ostream *out)
{
    *out << row.name;
}

class Rle24ErrorTest : public testing::TestWithParam<Rle24ErrorCase>
{};

TEST_P(Rle24ErrorTest, IsRefused)
{
    Picture picture;
    try {
        loadBitmapBytes(picture, buildBmp(GetParam().layout));
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test through GoogleTest.
        ADD_FAILURE() << "the load succeeded";
    } catch (const PictureError &error) {
        EXPECT_EQ(error.what(), GetParam().message);
    }
}

// The first stream paints both pixels of the 2 by 1 picture, so the lack of the end code alone
// must cause the error. The second announces a run but holds two of the three colour bytes. The
// third has 2 + 9 = 11 bytes and stops before the padding byte. The last has a complete stream, so
// it is the top-down row order that is refused, with a different message.
INSTANTIATE_TEST_SUITE_P(
    Streams, Rle24ErrorTest,
    testing::Values(Rle24ErrorCase{"WithoutEndOfBitmap", rle24(2, 1, run(2, 1)), kReadError},
                    Rle24ErrorCase{"RunPixelCutShort", rle24(2, 1, {2, 1, 2}), kReadError},
                    Rle24ErrorCase{"AbsolutePaddingMissing",
                                   rle24(2, 1, {0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9}), kReadError},
                    Rle24ErrorCase{"StoredTopDown",
                                   topDown(rle24(2, 1, joined({run(2, 1), kEndOfBitmap}))),
                                   kInvalid}),
    [](const auto &row) { return row.param.name; });

} // namespace
