// Bitmaps with an alpha channel, laid on white as if painted onto the blank picture: each channel c
// of a pixel with alpha a becomes round(c * a / 255) + 255 - a. A file whose alpha values are all
// zero is opaque, as files that leave an unused fourth byte at zero have always shown. The
// expected pixels are worked out here from the stored words and the masks, in floating point.

#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;

// Seven pixels give a 16-bit row of 14 bytes, which packRows() pads to 16, while a 32-bit row of
// 28 bytes needs no padding.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

// The red, green, blue and alpha masks the stored words are split by.
using Masks = std::array<std::uint32_t, 4>;

// Cuts one channel out of a stored word and hands expandChannel() its value and its width in bits:
// word 0xa5c3 with mask 0x0f00 gives value 5 and width 4. The bits of the mask must be contiguous,
// since one shift and one bit count describe it; the case with a split alpha mask therefore passes
// its masks through opaque().
std::uint32_t fieldOf(std::uint32_t word, std::uint32_t mask)
{
    // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, so an absent channel
    // has to return first. The 0 also makes a format without alpha look like one whose alpha is
    // zero everywhere.
    if (mask == 0) {
        return 0;
    }
    return expandChannel((word & mask) >> std::countr_zero(mask), std::popcount(mask));
}

// Both arguments must be 0 to 255; the rounded product then never exceeds alpha, so the sum stays
// within 0 to 255 too. Channel 100 with alpha 128 gives 12800 / 255 = 50.2, rounded to 50, plus
// 127, so 177. Alpha 0 gives white and alpha 255 the channel itself. No quotient ends in exactly
// one half, because 255 is odd, so the way ties are rounded has no effect.
std::uint32_t onWhite(std::uint32_t channel, std::uint32_t alpha)
{
    return static_cast<std::uint32_t>(std::lround(channel * alpha / 255.0)) + 255 - alpha;
}

// Goes over the words twice, because a single pixel with alpha changes how all the others are
// shown. The result runs row by row from the top, whichever order the file stores.
std::vector<std::uint32_t> expectedPixels(const Rows &rows, const Masks &masks)
{
    bool anyAlpha = false;
    for (const auto &row : rows) {
        for (const std::uint32_t word : row) {
            anyAlpha = anyAlpha || fieldOf(word, masks[3]) != 0;
        }
    }
    std::vector<std::uint32_t> pixels;
    for (const auto &row : rows) {
        for (const std::uint32_t word : row) {
            std::array<std::uint32_t, 3> rgb = {fieldOf(word, masks[0]), fieldOf(word, masks[1]),
                                                fieldOf(word, masks[2])};
            if (anyAlpha) {
                for (auto &channel : rgb) {
                    // A pixel with alpha 0 turns white here, whatever its colour bits hold, as
                    // soon as another pixel has alpha.
                    channel = onWhite(channel, fieldOf(word, masks[3]));
                }
            }
            pixels.push_back(0xff000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        }
    }
    return pixels;
}

// A fixed seed repeats the same words from run to run. Another standard library may draw other
// words from it, which does no harm, as the expected pixels are computed from the very words that
// go into the file.
Rows randomWords(int bits, unsigned seed)
{
    std::mt19937 random(seed);
    // 16-bit words stay below 0x10000, as packRows() writes just their two low bytes.
    std::uniform_int_distribution<std::uint32_t> words(0, bits == 16 ? 0xffffu : 0xffffffffu);
    Rows rows(kHeight, std::vector<std::uint32_t>(kWidth));
    for (auto &row : rows) {
        for (auto &word : row) {
            word = words(random);
        }
    }
    return rows;
}

// Random words whose alpha is zero except in the pixels keep() names, from the top.
Rows alphaOnlyWhere(int bits, std::uint32_t alphaMask, std::function<bool(int x, int y)> keep)
{
    Rows rows = randomWords(bits, 41);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            auto &word = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // A kept pixel gets every alpha bit set and the others get none, while the colour bits
            // stay random in both.
            word = keep(x, y) ? word | alphaMask : word & ~alphaMask;
        }
    }
    return rows;
}

// One file and the way its pixels are to be read. declaredMasks goes into the file, masks is what
// the test decodes with; they differ where the header has no room for the alpha mask, where that
// mask is to be ignored, and where a kBiRgb file leaves the colour masks at 0.
struct AlphaCase
{
    std::string name;
    std::uint32_t headerSize;
    int bits;
    std::uint32_t compression;
    // The masks as the file declares them, after or inside the header.
    std::vector<std::uint32_t> declaredMasks;
    // The masks the pixels are in, alpha last (0 where the file has no alpha).
    Masks masks;
    // Called in the test body, so the words are made when the test runs and not while the list of
    // cases is built.
    std::function<Rows()> words;
    StoredOrder order = StoredOrder::BottomUp;
};

// Failure messages name the row.
void PrintTo(const AlphaCase &row, std::ostream *out)
{
    *out << row.name;
}

class AlphaTest : public testing::TestWithParam<AlphaCase>
{};

// Sends the same words down two paths: packed into a file and loaded, and worked out directly by
// expectedPixels().
TEST_P(AlphaTest, IsLaidOnWhite)
{
    const AlphaCase &param = GetParam();
    const Rows rows = param.words();
    BmpLayout layout;
    layout.headerSize = param.headerSize;
    layout.width = kWidth;
    // The sign of the height and the order given to packRows() must agree. The words themselves
    // stay listed from the top, so the expected pixels do not depend on the order.
    layout.height = param.order == StoredOrder::TopDown ? -kHeight : kHeight;
    layout.bitCount = static_cast<std::uint16_t>(param.bits);
    layout.compression = param.compression;
    layout.masks = param.declaredMasks;
    layout.pixelData = packRows(rows, param.bits, param.order);

    Picture picture;
    loadBitmapBytes(picture, buildBmp(layout));
    EXPECT_EQ(picture.width(), kWidth);
    EXPECT_EQ(picture.height(), kHeight);
    EXPECT_EQ(pixelsOf(picture), expectedPixels(rows, param.masks));
}

constexpr Masks kArgb = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
constexpr Masks kRgba4444 = {0x0f00, 0x00f0, 0x000f, 0xf000};
// Green has nine bits, more than the eight a channel ends up with, and red a single one, so it can
// hold just two values.
constexpr Masks kRgba1924 = {0x0800, 0x01ff, 0x0600, 0xf000};
constexpr Masks kRgba5551 = {0x7c00, 0x03e0, 0x001f, 0x8000};
constexpr Masks kRgba1010102 = {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000};
// The fields take 6, 17, 5 and 4 bits, together the whole word; green alone reaches into three
// bytes.
constexpr Masks kRgba61754 = {0x0fc00000, 0x003fffe0, 0x0000001f, 0xf0000000};
constexpr Masks kRgba81284 = {0x0000ff00, 0x0fff0000, 0x000000ff, 0xf0000000};
constexpr Masks kRgbaAlphaInMiddle = {0xff000000, 0x0000ff00, 0x000000ff, 0x00ff0000};

std::vector<std::uint32_t> declared(const Masks &masks)
{
    return {masks.begin(), masks.end()};
}

Masks opaque(Masks masks)
{
    masks[3] = 0;
    return masks;
}

// The lambda captures bits and seed by value, because it runs after v5() has returned.
AlphaCase v5(std::string name, int bits, const Masks &masks, unsigned seed)
{
    return {std::move(name), 124, bits, kBiBitfields, declared(masks), masks, [bits, seed] {
                return randomWords(bits, seed);
            }};
}

// The four masks of the 52-byte header lose their last one in infoHeader(), which has room for
// three (40 + 3 * 4 = 52); the 56-byte header holds all four. The kBiRgb rows declare nothing but
// alpha and expect the fixed 8-8-8 or 5-5-5 colours. The last two rows declare alpha masks that
// must be ignored: one is split into two runs of bits, the other, 0xf0000, lies wholly above a
// 16-bit word.
INSTANTIATE_TEST_SUITE_P(
    Headers, AlphaTest,
    testing::Values(
        v5("V5Argb8888", 32, kArgb, 1), v5("V5Rgba4444", 16, kRgba4444, 2),
        v5("V5Rgba5551OneBitAlpha", 16, kRgba5551, 3), v5("V5Rgba1924WideGreen", 16, kRgba1924, 4),
        v5("V5Rgba1010102TwoBitAlpha", 32, kRgba1010102, 5),
        v5("V5Rgba61754SeventeenBitGreen", 32, kRgba61754, 6),
        v5("V5Rgba81284TwelveBitGreen", 32, kRgba81284, 7),
        v5("V5AlphaBetweenColours", 32, kRgbaAlphaInMiddle, 8),
        AlphaCase{"V4Argb8888", 108, 32, kBiBitfields, declared(kArgb), kArgb,
                  [] { return randomWords(32, 9); }},
        AlphaCase{"V3AlphaBitfields", 56, 32, kBiAlphaBitfields, declared(kArgb), kArgb,
                  [] { return randomWords(32, 10); }},
        AlphaCase{"V3BitfieldsCarryAlphaMask", 56, 16, kBiBitfields, declared(kRgba4444), kRgba4444,
                  [] { return randomWords(16, 11); }},
        AlphaCase{"InfoHeaderAlphaBitfields16", 40, 16, kBiAlphaBitfields, declared(kRgba4444),
                  kRgba4444, [] { return randomWords(16, 12); }},
        AlphaCase{"InfoHeaderAlphaBitfields32", 40, 32, kBiAlphaBitfields, declared(kRgba1010102),
                  kRgba1010102, [] { return randomWords(32, 13); }},
        AlphaCase{"V5RgbWithAlphaMask32",
                  124,
                  32,
                  kBiRgb,
                  {0, 0, 0, 0xff000000},
                  kArgb,
                  [] { return randomWords(32, 14); }},
        AlphaCase{"V5RgbWithAlphaMask16",
                  124,
                  16,
                  kBiRgb,
                  {0, 0, 0, 0x8000},
                  kRgba5551,
                  [] { return randomWords(16, 15); }},
        AlphaCase{"V5TopDown", 124, 32, kBiBitfields, declared(kArgb), kArgb,
                  [] { return randomWords(32, 16); }, StoredOrder::TopDown},
        AlphaCase{"AllAlphaZeroIsOpaque", 124, 32, kBiBitfields, declared(kArgb), kArgb,
                  [] { return alphaOnlyWhere(32, kArgb[3], [](int, int) { return false; }); }},
        AlphaCase{"AllAlphaZero16IsOpaque", 124, 16, kBiBitfields, declared(kRgba1924), kRgba1924,
                  [] { return alphaOnlyWhere(16, kRgba1924[3], [](int, int) { return false; }); }},
        AlphaCase{"AlphaOnlyInTheLastStoredRow", 124, 32, kBiBitfields, declared(kArgb), kArgb,
                  [] { return alphaOnlyWhere(32, kArgb[3], [](int, int y) { return y == 0; }); }},
        AlphaCase{"AlphaOnlyInTheLastStoredPixel", 124, 32, kBiBitfields, declared(kArgb), kArgb,
                  [] {
                      // Stored bottom-up, the right end of the top row is the last pixel in the
                      // file. It alone has alpha, yet the 34 pixels stored before it must come out
                      // white and not opaque.
                      return alphaOnlyWhere(32, kArgb[3],
                                            [](int x, int y) { return x == kWidth - 1 && y == 0; });
                  }},
        AlphaCase{"AlphaOnlyInTheFirstStoredPixelTopDown", 124, 16, kBiBitfields,
                  declared(kRgba4444), kRgba4444,
                  [] {
                      // The opposite end: the first pixel read has alpha, and the 34 after it, all
                      // with alpha 0, must still turn white.
                      return alphaOnlyWhere(16, kRgba4444[3],
                                            [](int x, int y) { return x == 0 && y == 0; });
                  },
                  StoredOrder::TopDown},
        AlphaCase{"InfoHeaderBitfieldsHaveNoAlpha", 40, 32, kBiBitfields, declared(opaque(kArgb)),
                  opaque(kArgb), [] { return randomWords(32, 17); }},
        AlphaCase{"InfoHeaderRgbHasNoAlpha",
                  40,
                  32,
                  kBiRgb,
                  {},
                  opaque(kArgb),
                  [] { return randomWords(32, 18); }},
        AlphaCase{"V2HeaderHasNoAlpha", 52, 32, kBiBitfields, declared(kArgb), opaque(kArgb),
                  [] { return randomWords(32, 19); }},
        AlphaCase{"AlphaMaskWithGapIsIgnored",
                  124,
                  32,
                  kBiBitfields,
                  {0x00ff0000, 0x0000ff00, 0x000000ff, 0xf0000f00},
                  opaque(kArgb),
                  [] { return randomWords(32, 20); }},
        AlphaCase{"AlphaMaskBeyondSixteenBitsIsIgnored",
                  124,
                  16,
                  kBiBitfields,
                  {0x0f00, 0x00f0, 0x000f, 0xf0000},
                  opaque(kRgba4444),
                  [] { return randomWords(16, 21); }}),
    RowName());

TEST(AlphaOnWhite, TheFormulaCoversEveryChannelAndAlpha)
{
    // One pixel per channel value and alpha of a 16-bit 8-8 layout (alpha high, grey low), so that
    // every pair is decoded once: 65536 pixels in a 256 x 256 picture.
    Rows rows(256, std::vector<std::uint32_t>(256));
    // The row is the alpha and the column the grey: row 128, column 100 holds 0x8064 and must load
    // as 177 in each channel.
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (std::uint32_t grey = 0; grey < 256; ++grey) {
            rows[alpha][grey] = alpha << 8 | grey;
        }
    }
    BmpLayout layout;
    layout.headerSize = 124;
    layout.width = 256;
    layout.height = 256;
    layout.bitCount = 16;
    layout.compression = kBiBitfields;
    // The three colour masks share the low byte, so one value serves as red, green and blue and
    // the 16-bit word has room for a full byte of alpha.
    layout.masks = {0x00ff, 0x00ff, 0x00ff, 0xff00};
    layout.pixelData = packRows(rows, 16, StoredOrder::BottomUp);

    Picture picture;
    loadBitmapBytes(picture, buildBmp(layout));
    // ASSERT_EQ ends the test at the first wrong pair; with EXPECT_EQ a broken formula could
    // report up to 65536 of them.
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (std::uint32_t grey = 0; grey < 256; ++grey) {
            const std::uint32_t value = onWhite(grey, alpha);
            ASSERT_EQ(picture.pixel(static_cast<int>(grey), static_cast<int>(alpha)),
                      0xff000000u | value << 16 | value << 8 | value)
                << "grey " << grey << ", alpha " << alpha;
        }
    }
}

TEST(AlphaOnWhite, TheUsualThirtyTwoBitLayoutCoversEveryAlphaInEveryColumn)
{
    // 0xAARRGGBB with alpha = the row and colours that vary along both sides, 263 pixels wide: the
    // widest vector path, the narrower one and the plain loop each get their share of a row.
    constexpr std::uint32_t kColumns = 263;
    // Each channel is taken modulo 256 so that none spills into its neighbour, and 255 - x % 256
    // cannot fall below zero in unsigned arithmetic. Column 2 of row 1 gives red 5, green 258 %
    // 256 = 2 and blue 75, so 0x05024b.
    const auto colour = [](std::uint32_t x, std::uint32_t y) {
        return ((x + 3 * y) % 256) << 16 | ((255 - x % 256 + 5 * y) % 256) << 8 |
               (x * 37 + y) % 256;
    };
    Rows rows(256, std::vector<std::uint32_t>(kColumns));
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (std::uint32_t x = 0; x < kColumns; ++x) {
            rows[alpha][x] = alpha << 24 | colour(x, alpha);
        }
    }
    BmpLayout layout;
    layout.headerSize = 124;
    layout.width = kColumns;
    layout.height = 256;
    layout.bitCount = 32;
    layout.compression = kBiBitfields;
    layout.masks = declared(kArgb);
    layout.pixelData = packRows(rows, 32, StoredOrder::BottomUp);

    Picture picture;
    loadBitmapBytes(picture, buildBmp(layout));
    // Row 0 has alpha 0 throughout and must be white, since the rows below it do have alpha.
    EXPECT_EQ(pixelsOf(picture), expectedPixels(rows, kArgb));
}

} // namespace
