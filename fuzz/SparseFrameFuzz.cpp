// libFuzzer target for the program's own writer of WebP lossless images: a frame of any size up to
// the longest side WebP holds, with any pixels set in it, encodes to a file that libwebp's decoder
// reads back as exactly those pixels, every other one transparent.
//
// The input is read as: the width and the height (two bytes each, little-endian, taken modulo the
// longest side, plus one), then records of five bytes: a step to the next pixel set (one byte,
// scaled up when its top bit is set, so that long gaps come up), a run length (its low bits) and a
// colour index, then the colour itself where the index asks for a new one.

#include "core/Pixel.h"
#include "webp/ImageChunks.h"
#include "webp/SparseFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>
#include <webp/decode.h>

namespace {

constexpr int kLongestSide = 16383;
// The decoded frame is held whole: its area is kept to this, whatever the sides.
constexpr std::size_t kLargestArea = std::size_t{1} << 21;
constexpr Pixel kOpaque = 0xff000000u;

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

class Input
{
public:
    explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool empty() const { return at_ >= bytes_.size(); }
    std::uint8_t byte() { return empty() ? 0 : bytes_[at_++]; }
    std::uint32_t u16() { return byte() | (std::uint32_t{byte()} << 8); }
    std::uint32_t u32() { return u16() | (u16() << 16); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input input(std::span<const std::uint8_t>(data, size));
    const int width = static_cast<int>(input.u16() % kLongestSide) + 1;
    int height = static_cast<int>(input.u16() % kLongestSide) + 1;
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kLargestArea) {
        height = static_cast<int>(kLargestArea / static_cast<std::size_t>(width));
    }
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    // The pixels as they are set, and the frame.
    std::vector<Pixel> expected(area, 0);
    SparseFrame frame(width, height);
    std::vector<Pixel> colours = {kOpaque};
    std::size_t next = 0;
    while (!input.empty()) {
        const std::uint8_t step = input.byte();
        next += (step & 0x80u) != 0 ? std::size_t{step & 0x7fu} << 9 : step;
        const std::size_t run = (input.byte() & 0x3fu) + 1;
        const std::size_t index = input.byte();
        if (index >= colours.size()) {
            colours.push_back(kOpaque | input.u32());
        }
        const Pixel colour = colours[index % colours.size()];
        for (std::size_t i = 0; i < run && next < area; ++i, ++next) {
            frame.set(next, colour);
            expected[next] = colour;
        }
        if (next >= area) {
            break;
        }
    }
    std::size_t setCount = 0;
    for (const Pixel pixel : expected) {
        setCount += pixel != 0 ? 1 : 0;
    }
    require(frame.setCount() == setCount);

    const std::vector<std::uint8_t> file =
        stillFileOf(losslessChunk(frame.encode(), setCount < area).bytes, width, height);
    int decodedWidth = 0;
    int decodedHeight = 0;
    std::uint8_t *decoded = WebPDecodeBGRA(file.data(), file.size(), &decodedWidth, &decodedHeight);
    require(decoded != nullptr);
    require(decodedWidth == width && decodedHeight == height);
    // Blue, green, red, alpha in memory: on a little-endian machine the 0xAARRGGBB word.
    require(std::memcmp(decoded, expected.data(), area * sizeof(Pixel)) == 0);
    WebPFree(decoded);
    return 0;
}
