// Frames of the pixels that changed, encoded by the program's own writer of WebP lossless images
// and decoded by libwebp: every pixel set comes back as it was, every other one transparent.

#include "webp/SparseFrame.h"

#include "tests/support/RowName.h"
#include "webp/ImageChunks.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <webp/decode.h>

namespace {

constexpr Pixel kTransparent = 0;
constexpr Pixel kBleed = 0xffc00000u;

// The frame's pixels: each one, row after row, set or left transparent.
using FramePixels = std::vector<Pixel>;

struct SparseCase
{
    std::string name;
    int width;
    int height;
    // Makes the pixels of a frame of that size.
    std::function<FramePixels(int width, int height)> make;
};

void PrintTo(const SparseCase &row, std::ostream *out)
{
    *out << row.name;
}

FramePixels onlyAt(int width, int height, std::vector<std::size_t> offsets, Pixel pixel)
{
    FramePixels pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       kTransparent);
    for (const std::size_t offset : offsets) {
        pixels[offset] = pixel;
    }
    return pixels;
}

// Pixels set with a chance of one in every, in colours drawn from a few or from all.
FramePixels randomPixels(int width, int height, unsigned every, std::uint32_t colours)
{
    std::mt19937 random(static_cast<unsigned>(width) * 7919u + static_cast<unsigned>(height));
    FramePixels pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       kTransparent);
    for (Pixel &pixel : pixels) {
        if (random() % every == 0) {
            pixel = kOpaquePixel |
                    (static_cast<std::uint32_t>(random()) % colours * 0x010305u & 0xffffffu);
        }
    }
    return pixels;
}

// Greens whose counts grow like the Fibonacci numbers, which makes the deepest Huffman tree there
// is: far deeper than the 15 bits a code may take.
FramePixels fibonacciGreens(int width, int height)
{
    FramePixels pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       kTransparent);
    std::size_t at = 0;
    std::size_t previous = 1;
    std::size_t count = 1;
    for (std::uint32_t green = 0; green < 30 && at + count <= pixels.size(); ++green) {
        for (std::size_t i = 0; i < count; ++i) {
            pixels[at++] = pixelFromRgb(0, static_cast<std::uint8_t>(green), 0);
        }
        const std::size_t next = previous + count;
        previous = count;
        count = next;
    }
    return pixels;
}

class SparseFrameTest : public testing::TestWithParam<SparseCase>
{};

TEST_P(SparseFrameTest, DecodesToThePixelsSetAndTransparentElsewhere)
{
    const SparseCase &row = GetParam();
    const FramePixels expected = row.make(row.width, row.height);
    SparseFrame frame(row.width, row.height);
    std::size_t set = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != kTransparent) {
            frame.set(i, expected[i]);
            ++set;
        }
    }
    EXPECT_EQ(frame.setCount(), set);

    const std::vector<std::uint8_t> file = stillFileOf(
        losslessChunk(frame.encode(), set < expected.size()).bytes, row.width, row.height);
    int width = 0;
    int height = 0;
    // Blue, green, red, alpha in memory: on a little-endian machine the 0xAARRGGBB word.
    std::uint8_t *decoded = WebPDecodeBGRA(file.data(), file.size(), &width, &height);
    ASSERT_NE(decoded, nullptr) << "libwebp does not decode the frame";
    FramePixels pixels(expected.size());
    std::memcpy(pixels.data(), decoded, pixels.size() * sizeof(Pixel));
    WebPFree(decoded);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(height, row.height);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (pixels[i] != expected[i] && ++wrong <= 5) {
            ADD_FAILURE() << "pixel " << i << ": " << std::hex << pixels[i] << " instead of "
                          << expected[i];
        }
    }
    EXPECT_EQ(wrong, 0u);

    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(file.data(), file.size(), &features), VP8_STATUS_OK);
    EXPECT_EQ(features.has_alpha != 0, set < expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SparseFrameTest,
    testing::Values(SparseCase{"OnePixel", 1, 1,
                               [](int w, int h) { return onlyAt(w, h, {0}, kBleed); }},
                    SparseCase{"OnePixelInTheMiddle", 9, 7,
                               [](int w, int h) { return onlyAt(w, h, {31}, kBleed); }},
                    SparseCase{"FirstAndLastPixels", 13, 5,
                               [](int w, int h) {
                                   return onlyAt(w, h, {0, 64}, kBleed);
                               }},
                    SparseCase{"EveryPixelInColoursOfTheirOwn", 5, 3,
                               [](int w, int h) { return randomPixels(w, h, 1, 1u << 24); }},
                    SparseCase{"GapsLongerThanTheLongestCopy", 9001, 3,
                               [](int w, int h) {
                                   return onlyAt(w, h, {1, 4098, 12000, 27002}, kBleed);
                               }},
                    SparseCase{"ARunOfOneColourLongerThanTheLongestCopy", 9001, 1,
                               [](int w, int h) { return randomPixels(w, h, 1, 1); }},
                    SparseCase{"DripsOfOneColour", 333, 77,
                               [](int w, int h) { return randomPixels(w, h, 40, 1); }},
                    SparseCase{"ScatteredPixelsOfEveryColour", 301, 203,
                               [](int w, int h) { return randomPixels(w, h, 3, 1u << 24); }},
                    SparseCase{"CodesThatWouldBeDeeperThanAllowed", 2000, 1600, fibonacciGreens},
                    SparseCase{"TheWidestFrame", 16383, 2,
                               [](int w, int h) { return randomPixels(w, h, 100, 7); }},
                    SparseCase{"TheTallestFrame", 1, 16383,
                               [](int w, int h) { return randomPixels(w, h, 100, 7); }}),
    RowName());

} // namespace
