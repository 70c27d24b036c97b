// What a save writes: a 24-bit BI_RGB file with a 40-byte header that holds every colour.

#include "bmp/BmpWriter.h"

#include "../support/RowName.h"
#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Puts four bytes together lowest first, so 36 00 00 00 (hex) reads as 54. Each byte is widened
// before its shift, which keeps the shift by 24 in unsigned arithmetic, and at() throws when the
// file ends too early instead of reading past it.
std::uint32_t field32(const std::vector<std::uint8_t> &bytes, std::size_t at)
{
    return std::uint32_t{bytes.at(at)} | (std::uint32_t{bytes.at(at + 1)} << 8) |
           (std::uint32_t{bytes.at(at + 2)} << 16) | (std::uint32_t{bytes.at(at + 3)} << 24);
}

std::uint32_t field16(const std::vector<std::uint8_t> &bytes, std::size_t at)
{
    return std::uint32_t{bytes.at(at)} | (std::uint32_t{bytes.at(at + 1)} << 8);
}

struct SizeCase
{
    // Also becomes the suffix of the test's name, so it must be unique in its list and hold only
    // letters, digits and underscores.
    std::string name;
    int width;
    int height;
};

// Failure messages name the row.
void PrintTo(const SizeCase &row, std::ostream *out)
{
    *out << row.name;
}

class RoundTripTest : public testing::TestWithParam<SizeCase>
{};

// Widths 1 to 5 and more cover every amount of row padding: 3 bytes a pixel, rows of 4n bytes.
TEST_P(RoundTripTest, EveryPixelSurvives)
{
    const Picture original = randomPicture(GetParam().width, GetParam().height, 31);
    Picture loaded;
    loadBitmapBytes(loaded, bitmapBytes(original));
    // The sides are compared apart from the pixels, as a flat list of pixels cannot tell a 2 x 3
    // picture from a 3 x 2 one.
    EXPECT_EQ(loaded.width(), original.width());
    EXPECT_EQ(loaded.height(), original.height());
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(original));
}

TEST_P(RoundTripTest, HeaderDescribesTwentyFourBitFile)
{
    const int width = GetParam().width;
    const int height = GetParam().height;
    const std::vector<std::uint8_t> bytes = bitmapBytes(randomPicture(width, height, 32));
    // Rounds 3 bytes a pixel up to a multiple of 4: width 5 gives (15 + 3) / 4 * 4 = 16, while
    // width 4 needs no padding and stays at 12.
    const auto stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(height);

    // Fatal, unlike the checks after it, because bytes[0] and bytes[1] below are read without a
    // bounds check. The 54 is a 14-byte file header plus the 40-byte info header.
    ASSERT_EQ(bytes.size(), 54 + pixelBytes);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(field32(bytes, 2), bytes.size()); // bfSize
    EXPECT_EQ(field32(bytes, 6), 0u);           // bfReserved1, bfReserved2
    EXPECT_EQ(field32(bytes, 10), 54u);         // bfOffBits
    EXPECT_EQ(field32(bytes, 14), 40u);         // biSize
    EXPECT_EQ(field32(bytes, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(field32(bytes, 22), static_cast<std::uint32_t>(height)); // positive: bottom-up
    EXPECT_EQ(field16(bytes, 26), 1u);                                 // biPlanes
    EXPECT_EQ(field16(bytes, 28), 24u);                                // biBitCount
    EXPECT_EQ(field32(bytes, 30), 0u);                                 // BI_RGB
    // The padding counts here: 5 x 4 pixels take 16 * 4 = 64 bytes, and the whole file 118.
    EXPECT_EQ(field32(bytes, 34), pixelBytes);                         // biSizeImage
    EXPECT_EQ(field32(bytes, 46), 0u);                                 // biClrUsed
}

// Looks at the stored bytes without the loader, so that a mistake shared by writer and reader,
// which would survive a round trip, still shows.
TEST_P(RoundTripTest, RowsAreBottomUpWithZeroPadding)
{
    const int width = GetParam().width;
    const int height = GetParam().height;
    const Picture picture = randomPicture(width, height, 33);
    const std::vector<std::uint8_t> bytes = bitmapBytes(picture);
    const auto stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        // The top row is stored last. With 2 x 3 pixels the stride is 8, so y = 0 starts at 54 +
        // 16 = 70 and y = 2 at 54.
        const std::size_t row = 54 + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture.pixel(x, y);
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            // The file holds blue, green, red, which are the pixel's bytes from the lowest up; its
            // top byte has no place in a 24-bit file.
            EXPECT_EQ(bytes[at], pixel & 0xffu);
            EXPECT_EQ(bytes[at + 1], (pixel >> 8) & 0xffu);
            EXPECT_EQ(bytes[at + 2], (pixel >> 16) & 0xffu);
        }
        // Runs from the end of the pixels to the end of the row: offsets 9 to 11 for width 3,
        // offset 15 alone for width 5, and not at all for width 4.
        for (std::size_t pad = static_cast<std::size_t>(width) * 3; pad < stride; ++pad) {
            EXPECT_EQ(bytes[row + pad], 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundTripTest,
    testing::Values(SizeCase{"OnePixel", 1, 1}, SizeCase{"Width2", 2, 3}, SizeCase{"Width3", 3, 2},
                    SizeCase{"Width4", 4, 1}, SizeCase{"Width5", 5, 4}, SizeCase{"Width7", 7, 3},
                    SizeCase{"Width13Tall", 13, 17}, SizeCase{"WideSingleRow", 301, 1},
                    SizeCase{"TallSingleColumn", 1, 257}, SizeCase{"ManyBlocks", 1001, 300}),
    [](const auto &row) { return row.param.name; });

TEST(BmpWriterTest, PrimaryAndExtremeColoursSurvive)
{
    // Black, white and greys look the same with channels swapped; the pure primaries and the
    // uneven 1, 254, 128 do not.
    const std::vector<TColor> colors = {
        colorFromRgb(0, 0, 0),     colorFromRgb(255, 255, 255), colorFromRgb(255, 0, 0),
        colorFromRgb(0, 255, 0),   colorFromRgb(0, 0, 255),     kDefaultBleedColor,
        colorFromRgb(1, 254, 128), colorFromRgb(127, 128, 129),
    };
    Picture picture;
    picture.setHeight(1);
    picture.setWidth(static_cast<int>(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        picture.setPixel(static_cast<int>(i), 0, colors[i]);
    }
    Picture loaded;
    loadBitmapBytes(loaded, bitmapBytes(picture));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // setPixel takes a TColor but pixel gives the raw 32-bit value, so the expected colour has
        // to be converted before the two can be compared.
        EXPECT_EQ(loaded.pixel(static_cast<int>(i), 0), pixelFromColor(colors[i]));
    }
}

struct EmptyCase
{
    std::string name;
    int width;
    int height;
};

// Failure messages name the row.
void PrintTo(const EmptyCase &row, std::ostream *out)
{
    *out << row.name;
}

class EmptyPictureTest : public testing::TestWithParam<EmptyCase>
{};

// An empty picture is written as no bytes, which load again as an empty picture.
TEST_P(EmptyPictureTest, SavesAsNoBytes)
{
    Picture picture;
    // The sides are set one by one, so a case can leave a picture that has a height or a width but
    // no pixels.
    picture.setHeight(GetParam().height);
    picture.setWidth(GetParam().width);
    const std::vector<std::uint8_t> bytes = bitmapBytes(picture);
    EXPECT_TRUE(bytes.empty());
    // Starts with pixels, so the last check shows that loading no bytes clears a picture, not
    // merely that a new one is empty.
    Picture loaded = randomPicture(2, 2, 1);
    loadBitmapBytes(loaded, bytes);
    EXPECT_TRUE(loaded.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyPictureTest,
                         testing::Values(EmptyCase{"NeverSized", 0, 0},
                                         EmptyCase{"HeightOnly", 0, 5},
                                         EmptyCase{"WidthOnly", 7, 0}),
                         [](const auto &row) { return row.param.name; });

// Zero can mark a refusal because the headers alone take 54 bytes, so no real file has that size.
struct FileSizeCase
{
    std::string name;
    int width;
    int height;
    // The file's size; 0 where it would pass the 4 GiB that the format's size fields can hold.
    std::uint64_t size;
};

void PrintTo(const FileSizeCase &row, std::ostream *out)
{
    *out << row.name;
}

class FileSizeTest : public testing::TestWithParam<FileSizeCase>
{};

TEST_P(FileSizeTest, FitsTheFormatOrIsWriteError)
{
    const FileSizeCase &row = GetParam();
    // The rows stand on both sides of 4'294'967'295, the most a 32-bit field holds. A one-pixel
    // column has a stride of 4, so 1'073'741'810 rows give 4'294'967'294 bytes and one more row
    // gives 4'294'967'298.
    if (row.size == 0) {
        EXPECT_EQ(failureOf([&] { BmpWriter::fileSize(row.width, row.height); }), kWriteError);
    } else {
        // The size needs unsigned 64-bit arithmetic: the largest sides come to about 1.38 * 10^19
        // bytes, more than a signed 64-bit number holds.
        EXPECT_EQ(BmpWriter::fileSize(row.width, row.height), row.size);
    }
}

// 54 bytes of headers, then rows of 3 bytes a pixel padded to a multiple of 4.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FileSizeTest,
    testing::Values(FileSizeCase{"OnePixel", 1, 1, 58},
                    FileSizeCase{"PaddedRows", 5, 3, 54 + 16 * 3},
                    FileSizeCase{"TallestColumnThatFits", 1, 1'073'741'810, 4'294'967'294},
                    FileSizeCase{"OneRowMore", 1, 1'073'741'811, 0},
                    FileSizeCase{"LargestSquareThatFits", 37'837, 37'837, 4'294'953'598},
                    FileSizeCase{"SquareOnePixelWider", 37'838, 37'838, 0},
                    FileSizeCase{"LargestSides", std::numeric_limits<int>::max(),
                                 std::numeric_limits<int>::max(), 0}),
    RowName());

// A picture too large for the format is refused before its pixels are read (there are none here)
// and before the file is touched.
TEST(BmpWriterTest, TooLargeForTheFormatFailsBeforeTheFileIsTouched)
{
    TempFolder folder;
    const std::string name = folder.file("huge.bmp");
    const std::vector<std::uint8_t> old = bitmapBytes(randomPicture(2, 2, 2));
    writeFileBytes(name, old);

    // These are the sides of the first square past the limit: a stride of 113'516 times 37'838
    // rows is already 4'295'218'408 bytes.
    EXPECT_EQ(failureOf([&] { BmpWriter::writeFile(name, 37'838, 37'838, nullptr); }), kWriteError);
    EXPECT_EQ(readFileBytes(name), old);
    // Comparing the whole listing also catches a temporary file left beside the target, which the
    // check of the old bytes would miss.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"huge.bmp"});
}

} // namespace
