// 64-bit bitmaps: blue, green, red and alpha as signed 16-bit fixed point with 1.0 at 8192, colour
// in linear light. Colour becomes 8-bit sRGB through the transfer curve of IEC 61966-2-1, alpha
// is scaled as it is, both clamped to 0..1 and rounded to the nearest value, halves up; then the
// pixel is laid on white as any pixel with alpha is, unless every alpha in the file comes to 0.

#include "bmp/BitmapFile.h"
#include "bmp/Thumbnail.h"
#include "picture/Picture.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/support/BoxAverage.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Blue, green, red, alpha.
using Wide = std::array<int, 4>;
using WideRows = std::vector<std::vector<Wide>>;

constexpr int kOne = 8192;

double clamped(int value)
{
    return std::clamp(value / double{kOne}, 0.0, 1.0);
}

std::uint32_t srgbByte(int value)
{
    const double linear = clamped(value);
    const double encoded =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<std::uint32_t>(std::lround(255 * encoded));
}

std::uint32_t alphaByte(int value)
{
    return static_cast<std::uint32_t>(std::lround(255 * clamped(value)));
}

std::uint32_t onWhite(std::uint32_t channel, std::uint32_t alpha)
{
    return static_cast<std::uint32_t>(std::lround(channel * alpha / 255.0)) + 255 - alpha;
}

std::vector<std::uint32_t> expectedPixels(const WideRows &rows)
{
    bool anyAlpha = false;
    for (const auto &row : rows) {
        for (const Wide &pixel : row) {
            anyAlpha = anyAlpha || alphaByte(pixel[3]) != 0;
        }
    }
    std::vector<std::uint32_t> pixels;
    for (const auto &row : rows) {
        for (const Wide &pixel : row) {
            std::array<std::uint32_t, 3> rgb = {srgbByte(pixel[2]), srgbByte(pixel[1]),
                                                srgbByte(pixel[0])};
            if (anyAlpha) {
                for (auto &channel : rgb) {
                    channel = onWhite(channel, alphaByte(pixel[3]));
                }
            }
            pixels.push_back(0xff000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        }
    }
    return pixels;
}

// Rows from the top, stored bottom-up: each value little-endian, 8 bytes a pixel, so no padding.
std::vector<std::uint8_t> packWide(const WideRows &rows)
{
    std::vector<std::uint8_t> bytes;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (const Wide &pixel : *row) {
            for (const int value : pixel) {
                const auto word = static_cast<std::uint16_t>(value);
                bytes.push_back(static_cast<std::uint8_t>(word & 0xffu));
                bytes.push_back(static_cast<std::uint8_t>(word >> 8));
            }
        }
    }
    return bytes;
}

BmpLayout wideLayout(const WideRows &rows, std::uint32_t headerSize)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = static_cast<std::int32_t>(rows.front().size());
    layout.height = static_cast<std::int32_t>(rows.size());
    layout.bitCount = 64;
    layout.pixelData = packWide(rows);
    return layout;
}

// Colours over the whole range and beyond it on both sides, alpha from lowAlpha to highAlpha.
WideRows randomRows(int width, int height, int lowAlpha, int highAlpha, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> colours(-2000, kOne + 2000);
    std::uniform_int_distribution<int> alphas(lowAlpha, highAlpha);
    WideRows rows(static_cast<std::size_t>(height),
                  std::vector<Wide>(static_cast<std::size_t>(width)));
    for (auto &row : rows) {
        for (Wide &pixel : row) {
            pixel = {colours(random), colours(random), colours(random), alphas(random)};
        }
    }
    return rows;
}

struct WideCase
{
    std::string name;
    std::uint32_t headerSize;
    std::function<WideRows()> rows;
};

// Failure messages name the row.
void PrintTo(const WideCase &row, std::ostream *out)
{
    *out << row.name;
}

class WideTest : public testing::TestWithParam<WideCase>
{};

TEST_P(WideTest, BecomesSrgbLaidOnWhite)
{
    const WideRows rows = GetParam().rows();
    Picture picture;
    loadBitmapBytes(picture, buildBmp(wideLayout(rows, GetParam().headerSize)));
    ASSERT_EQ(picture.width(), static_cast<int>(rows.front().size()));
    ASSERT_EQ(picture.height(), static_cast<int>(rows.size()));
    EXPECT_EQ(pixelsOf(picture), expectedPixels(rows));
}

// The points where the curve and the rounding are easy to get wrong: the linear foot of the curve,
// its end, 0 and 1, values beyond them, and alpha a half, which rounds up to 128.
WideRows specialValues()
{
    return {{{0, 1, 25, kOne}, {26, 27, 100, kOne}, {kOne / 2, kOne, kOne + 1, kOne}},
            {{-1, -32768, 32767, kOne / 2}, {kOne - 1, 3000, 40, 1}, {5, 6, 7, kOne * 3}}};
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, WideTest,
    testing::Values(
        WideCase{"SpecialValues", 124, specialValues},
        WideCase{"RandomWithAlpha", 124, [] { return randomRows(9, 7, -500, kOne + 500, 1); }},
        WideCase{"InfoHeader", 40, [] { return randomRows(5, 3, 0, kOne, 2); }},
        WideCase{"V4Header", 108, [] { return randomRows(5, 3, 0, kOne, 3); }},
        WideCase{"AlphaAllZeroIsOpaque", 124, [] { return randomRows(6, 4, 0, 0, 4); }},
        WideCase{"AlphaAllNegativeIsOpaque", 124, [] { return randomRows(6, 4, -9000, -1, 5); }},
        WideCase{"AlphaBelowOneStepIsOpaque", 124, [] { return randomRows(6, 4, 0, 16, 6); }},
        WideCase{"AlphaOfOneStepIsNot", 124, [] { return randomRows(6, 4, 0, 17, 7); }},
        WideCase{"AlphaFullEverywhere", 124, [] { return randomRows(6, 4, kOne, kOne, 8); }}),
    RowName());

TEST(WideTest, HalfLinearLightIsSrgb188)
{
    // sRGB's own figure: linear 0.5 encodes to 0.7354, 187.5 of 255, which rounds to 188.
    Picture picture;
    loadBitmapBytes(picture, buildBmp(wideLayout({{{kOne / 2, kOne / 2, kOne / 2, kOne}}}, 124)));
    EXPECT_EQ(picture.pixel(0, 0), pixelFromColor(colorFromRgb(188, 188, 188)));
}

TEST(WideTest, ThumbnailEqualsBoxesOfTheWholePicture)
{
    const std::vector<std::uint8_t> file =
        buildBmp(wideLayout(randomRows(37, 23, 0, kOne, 9), 124));
    Picture picture;
    loadBitmapBytes(picture, file);
    const Thumbnail thumbnail = thumbnailOfBytes(file, 5, {});
    EXPECT_EQ(thumbnail.pixels, boxAverage(picture.bits(), picture.width(), picture.height(),
                                           thumbnail.width, thumbnail.height));
}

} // namespace
