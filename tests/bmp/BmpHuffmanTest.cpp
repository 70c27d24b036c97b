// OS/2 2.x bitmaps compressed with Huffman 1D, the one-dimensional fax code of ITU-T T.4. Each row
// gives the stream as bits, code words spelt out from T.4's Tables 2 and 3 and separated by spaces
// for reading, and the picture it must give from the top: 'w' the white colour table entry (0),
// 'b' the black one (1). The entries are other colours than white and black, so that a decoder
// that painted white and black itself would fail.

#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// These constants feed both the stored colour table, in the order white, black, and the expected
// pixels, so the two sides cannot drift apart when a colour is changed.
const TColor kWhiteEntry = colorFromRgb(0xf0, 0xe8, 0xd0);
const TColor kBlackEntry = colorFromRgb(0x20, 0x10, 0x40);

// T.4 code words used below.
const std::string kEol = "000000000001 ";
// Each row begins with a white run, so a row that starts black needs this run of length zero in
// front.
const std::string kWhite0 = "00110101 ";
const std::string kWhite1 = "000111 ";
const std::string kWhite3 = "1000 ";
const std::string kWhite4 = "1011 ";
const std::string kWhite5 = "1100 ";
const std::string kWhite6 = "1110 ";
const std::string kWhite8 = "10011 ";
const std::string kWhite10 = "00111 ";
// 63 is the longest run a terminating code can give. Longer runs put make-up codes, multiples of
// 64, in front of a terminating code of the same colour.
const std::string kWhite63 = "00110100 ";
const std::string kWhiteMakeUp128 = "10010 ";
const std::string kWhiteMakeUp1728 = "010011011 ";
// A make-up code does not end a run: even exactly 1728 pixels need the run of zero after it before
// the colour changes.
const std::string kBlack0 = "0000110111 ";
const std::string kBlack2 = "11 ";
const std::string kBlack3 = "10 ";
const std::string kBlack5 = "0011 ";
const std::string kBlack63 = "000001100111 ";
const std::string kBlackMakeUp64 = "0000001111 ";
const std::string kBlackMakeUp1728 = "0000001100101 ";
// From 1792 on the make-up codes are the same for both colours, so the decoder has to keep track
// of the colour of the run by itself.
const std::string kMakeUp1792 = "00000001000 ";
const std::string kMakeUp2560 = "000000011111 ";

// The stream of bits with the two colours above.
BmpLayout huffman(int width, int height, const std::string &bits)
{
    // The order of the colours matters: white is table entry 0 and black is entry 1.
    return huffmanLayout(width, height, bits, {kWhiteEntry, kBlackEntry});
}

// A row of count pixels of one colour.
std::string repeated(char cell, std::size_t count)
{
    return std::string(count, cell);
}

// A stream and the picture it gives, top row first. The size of the picture is not stated
// separately but taken from expected.
struct HuffmanCase
{
    std::string name;
    std::string bits;
    std::vector<std::string> expected;
};

// Failure messages name the row.
void PrintTo(const HuffmanCase &row, std::ostream *out)
{
    *out << row.name;
}

class HuffmanTest : public testing::TestWithParam<HuffmanCase>
{};

// Builds a file from the stream, loads it and compares it with the letters turned into pixels. The
// size is asserted first, because comparing pixels of a differently shaped picture would tell
// nothing.
TEST_P(HuffmanTest, DecodesStream)
{
    const HuffmanCase &param = GetParam();
    // The first row sets the width for the whole picture, so expected needs at least one row and
    // its rows must have equal lengths.
    const auto width = static_cast<int>(param.expected.front().size());
    const auto height = static_cast<int>(param.expected.size());
    Picture picture;
    loadBitmapBytes(picture, buildBmp(huffman(width, height, param.bits)));
    ASSERT_EQ(picture.width(), width);
    ASSERT_EQ(picture.height(), height);
    std::vector<std::uint32_t> expected;
    for (const std::string &row : param.expected) {
        for (const char cell : row) {
            // Any letter other than 'w' counts as black, so a typing error in a row would not be
            // noticed here.
            expected.push_back(pixelFromColor(cell == 'w' ? kWhiteEntry : kBlackEntry));
        }
    }
    EXPECT_EQ(pixelsOf(picture), expected);
}

// The stream holds the bottom row first, so its first codes belong to the last string of expected.
// Run lengths are sums: 128 + 5 gives 133 whites and 64 + 3 gives 67 blacks. Make-up codes may
// also repeat, as in 2560 + 2560 + 10 = 5130.
INSTANTIATE_TEST_SUITE_P(
    Streams, HuffmanTest,
    testing::Values(
        HuffmanCase{"WhiteRunThenBlackRun", kWhite3 + kBlack5, {"wwwbbbbb"}},
        HuffmanCase{"RowStartingBlackHasEmptyWhiteRun", kWhite0 + kBlack2 + kWhite6, {"bbwwwwww"}},
        HuffmanCase{"RowsComeFromTheBottom",
                    kWhite8 + kWhite0 + kBlack3 + kWhite5,
                    {"bbbwwwww", "wwwwwwww"}},
        HuffmanCase{"EndOfLineBeforeEveryRow",
                    kEol + kWhite8 + kEol + kWhite1 + kBlack3 + kWhite4,
                    {"wbbbwwww", "wwwwwwww"}},
        HuffmanCase{"FillBitsBeforeEndOfLine",
                    "0000000 " + kEol + kWhite8 + "00000000000000000 " + kEol + kWhite0 + kBlack5 +
                        kWhite3,
                    {"bbbbbwww", "wwwwwwww"}},
        HuffmanCase{"ReturnToControlAfterTheLastRowIsIgnored",
                    kWhite3 + kBlack5 + kEol + kEol + kEol + kEol + kEol + kEol,
                    {"wwwbbbbb"}},
        HuffmanCase{
            "MakeUpAndTerminatingCodes",
            kWhiteMakeUp128 + kWhite5 + kBlackMakeUp64 + kBlack3 + kWhite63 + kBlack63,
            {repeated('w', 133) + repeated('b', 67) + repeated('w', 63) + repeated('b', 63)}},
        HuffmanCase{"LongestColourMakeUps",
                    kWhiteMakeUp1728 + kWhite0 + kBlackMakeUp1728 + kBlack0,
                    {repeated('w', 1728) + repeated('b', 1728)}},
        HuffmanCase{"SharedMakeUpForBothColours",
                    kMakeUp1792 + kWhite8 + kMakeUp1792 + kBlack2,
                    {repeated('w', 1800) + repeated('b', 1794)}},
        HuffmanCase{"MakeUpsFollowEachOtherBeyond2560",
                    kMakeUp2560 + kMakeUp2560 + kWhite10 + kBlack2,
                    {repeated('w', 5130) + repeated('b', 2)}}),
    RowName());

struct HuffmanErrorCase
{
    std::string name;
    BmpLayout layout;
    std::string message;
};

// Failure messages name the row.
void PrintTo(const HuffmanErrorCase &row, std::ostream *out)
{
    *out << row.name;
}

class HuffmanErrorTest : public testing::TestWithParam<HuffmanErrorCase>
{};

// Building and loading both happen inside the callable given to failureOf, and its result is
// compared with the expected message. The picture is local to that callable, so its state after
// the failure is not examined here.
TEST_P(HuffmanErrorTest, IsRefused)
{
    EXPECT_EQ(failureOf([&] {
                  Picture picture;
                  loadBitmapBytes(picture, buildBmp(GetParam().layout));
              }),
              GetParam().message);
}

// Changes the depth in a copy and leaves the stream and table alone, so a refusal comes from the
// combination of Huffman data with that depth.
BmpLayout withBits(BmpLayout layout, int bits)
{
    layout.bitCount = static_cast<std::uint16_t>(bits);
    return layout;
}

// Streams that break the code give kInvalid, streams that stop too early kReadError. A run of 5
// does not fit a row of 4, nor 128 a row of 100. An end of line needs at least eleven zeros before
// its one, and "000000001" has eight. RowsMissing holds one full row of the two that the header
// announces.
INSTANTIATE_TEST_SUITE_P(
    Streams, HuffmanErrorTest,
    testing::Values(
        HuffmanErrorCase{"RunOverfillsTheRow", huffman(4, 1, kWhite5), kInvalid},
        HuffmanErrorCase{"MakeUpOverfillsTheRow", huffman(100, 1, kWhiteMakeUp128 + kWhite0),
                         kInvalid},
        HuffmanErrorCase{"EndOfLineWithTooFewZeros", huffman(8, 1, "000000001 " + kWhite8),
                         kInvalid},
        HuffmanErrorCase{"EndOfLineInsideARow",
                         huffman(8, 1, kWhite3 + kEol + kBlack5 + "11111111"), kInvalid},
        HuffmanErrorCase{"RowsMissing", huffman(8, 2, kWhite8), kReadError},
        HuffmanErrorCase{"StreamEndsInsideACode", huffman(8, 1, kWhite3 + "00"), kReadError},
        HuffmanErrorCase{"StreamEndsInsideEndOfLine", huffman(8, 1, "0000 0000 0"), kReadError},
        HuffmanErrorCase{"NoStreamAtAll", huffman(8, 1, ""), kReadError},
        HuffmanErrorCase{"StoredTopDown", topDown(huffman(8, 1, kWhite8)), kInvalid},
        HuffmanErrorCase{"FourBitsAPixel", withBits(huffman(8, 1, kWhite8), 4), kInvalid}),
    RowName());

} // namespace
