// Every vector routine of the picture against its scalar twin: at each level of vector
// instructions this processor has, on random rows of every length from 0 to 70, whose every byte
// varies from pixel to pixel, alpha included. The scalar code is the reference.

#include "bmp/BmpHeader.h"
#include "bmp/RowConverter.h"
#include "core/AlphaOnWhite.h"
#include "core/VectorLevel.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A 32-byte AVX2 register holds eight 32-bit pixels, so 70 is eight registers and six pixels over:
// the lengths bring every remainder from 0 to 7, both with and without whole registers before it.
constexpr std::size_t kLongestRow = 70;
// Rows of each length; each brings other bytes.
constexpr int kRowsOfEachLength = 8;

const char *nameOf(VectorLevel level)
{
    switch (level) {
    case VectorLevel::Scalar:
        return "scalar";
    case VectorLevel::Sse2:
        return "SSE2";
    case VectorLevel::Ssse3:
        return "SSSE3";
    case VectorLevel::Avx2:
        return "AVX2";
    }
    return "?";
}

// The vector levels this processor has, the scalar code aside.
std::vector<VectorLevel> vectorLevels()
{
    std::vector<VectorLevel> levels;
    for (const VectorLevel level : {VectorLevel::Sse2, VectorLevel::Ssse3, VectorLevel::Avx2}) {
        // This relies on the enumerators rising with the instruction sets: a processor at Ssse3
        // gives Sse2 and Ssse3. At Scalar the list stays empty, and the loops over it compare
        // nothing.
        if (level <= processorVectorLevel()) {
            levels.push_back(level);
        }
    }
    return levels;
}

// The generator comes by reference, so each call goes on in its sequence and brings new bytes; a
// copy would repeat the same row.
std::vector<std::uint8_t> randomBytes(std::size_t count, std::mt19937 &random)
{
    // Drawn as int because the standard does not allow uniform_int_distribution over an 8-bit
    // type.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t &value : bytes) {
        value = static_cast<std::uint8_t>(byte(random));
    }
    return bytes;
}

class VectorPaths : public testing::Test
{
protected:
    // The limit outlives a test, so it goes back to the highest level here, also after a test that
    // sets it directly or leaves at() by an exception.
    void TearDown() override { limitVectorLevel(VectorLevel::Avx2); }

    // What the routine makes of the bytes at this level.
    template <typename Routine>
    static std::vector<std::uint32_t> at(VectorLevel level, Routine routine)
    {
        limitVectorLevel(level);
        // The routine must run while the limit stands; it runs afresh for each level, so it has to
        // build its own output.
        std::vector<std::uint32_t> pixels = routine();
        limitVectorLevel(VectorLevel::Avx2);
        return pixels;
    }
};

TEST_F(VectorPaths, ProcessorHasTheLevelsItSays)
{
    // Every x86-64 processor has SSE2; a level the processor lacks is never allowed.
#if defined(__x86_64__)
    EXPECT_GE(processorVectorLevel(), VectorLevel::Sse2);
#endif
    limitVectorLevel(VectorLevel::Scalar);
    EXPECT_FALSE(vectorLevelAllowed(VectorLevel::Sse2));
    EXPECT_TRUE(vectorLevelAllowed(VectorLevel::Scalar));
    limitVectorLevel(VectorLevel::Avx2);
    // The highest limit does not grant AVX2 by itself, so the expected answer depends on the
    // processor: true where it has AVX2, false elsewhere.
    EXPECT_EQ(vectorLevelAllowed(VectorLevel::Avx2), processorVectorLevel() == VectorLevel::Avx2);
}

TEST_F(VectorPaths, AlphaOnWhiteMatchesTheScalarCode)
{
    // A fixed seed gives the same rows on each run, so the length and row in a failure message are
    // enough to find it again.
    std::mt19937 random(27);
    for (std::size_t length = 0; length <= kLongestRow; ++length) {
        for (int row = 0; row < kRowsOfEachLength; ++row) {
            const std::vector<std::uint8_t> stored = randomBytes(4 * length, random);
            const auto apart = [&] {
                std::vector<std::uint32_t> pixels(length);
                layOnWhite(stored.data(), pixels.data(), length);
                return pixels;
            };
            // As the bitmap reader calls it: the stored row lies in the pixels' own memory.
            const auto inPlace = [&] {
                std::vector<std::uint32_t> pixels(length);
                std::copy(stored.begin(), stored.end(),
                          reinterpret_cast<std::uint8_t *>(pixels.data()));
                // Source and destination start at the same address, so a routine that stored
                // pixels ahead of those it has loaded would read its own output.
                layOnWhite(reinterpret_cast<const std::uint8_t *>(pixels.data()), pixels.data(),
                           length);
                return pixels;
            };
            const std::vector<std::uint32_t> expected = at(VectorLevel::Scalar, apart);
            for (const VectorLevel level : vectorLevels()) {
                EXPECT_EQ(at(level, apart), expected)
                    << nameOf(level) << ", " << length << " pixels, row " << row;
                EXPECT_EQ(at(level, inPlace), expected)
                    << nameOf(level) << " in place, " << length << " pixels, row " << row;
            }
        }
    }
}

// A header of a bitmap width pixels wide in this format.
BmpHeader headerOf(std::size_t width, PixelFormat format, int bitsPerPixel,
                   std::array<std::uint32_t, 4> masks = {})
{
    BmpHeader header;
    header.width = static_cast<int>(width);
    header.height = 1;
    header.format = format;
    header.bitsPerPixel = bitsPerPixel;
    header.masks = masks;
    return header;
}

struct RowFormat
{
    const char *name;
    PixelFormat format;
    int bitsPerPixel;
    std::array<std::uint32_t, 4> masks;
    AlphaUse alpha;
};

TEST_F(VectorPaths, StoredRowsConvertInPlaceAsTheScalarCodeDoes)
{
    const RowFormat formats[] = {
        {"24-bit", PixelFormat::Rgb24, 24, {}, AlphaUse::Ignored},
        {"32-bit with alpha on white",
         PixelFormat::Bitfields32,
         32,
         {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u},
         AlphaUse::OnWhite},
    };
    std::mt19937 random(72);
    for (const RowFormat &format : formats) {
        for (std::size_t length = 0; length <= kLongestRow; ++length) {
            const RowConverter converter(
                headerOf(length, format.format, format.bitsPerPixel, format.masks));
            // Bitmap rows are padded to a multiple of four bytes: five 24-bit pixels take 15
            // bytes, stored as 16. That fits in the 20 bytes of the five pixels they are copied
            // into.
            const auto stride = static_cast<std::size_t>(
                RowConverter::strideOf(static_cast<int>(length), format.bitsPerPixel));
            for (int row = 0; row < kRowsOfEachLength; ++row) {
                const std::vector<std::uint8_t> stored = randomBytes(stride, random);
                const auto converted = [&] {
                    std::vector<std::uint32_t> pixels(length);
                    std::copy(stored.begin(), stored.end(),
                              reinterpret_cast<std::uint8_t *>(pixels.data()));
                    // A 24-bit row grows as it is converted: pixel 1 is written to bytes 4 to 7,
                    // where parts of stored pixels 1 and 2 lie (bytes 3 to 8), so the order of
                    // loads and stores matters here.
                    converter.convertInPlace(pixels.data(), format.alpha);
                    return pixels;
                };
                const std::vector<std::uint32_t> expected = at(VectorLevel::Scalar, converted);
                for (const VectorLevel level : vectorLevels()) {
                    EXPECT_EQ(at(level, converted), expected)
                        << format.name << ", " << nameOf(level) << ", " << length << " pixels, row "
                        << row;
                }
            }
        }
    }
}

} // namespace
