// libFuzzer target for the bitmap reader. Any bytes must either decode or fail with PictureError;
// what decodes must be opaque, of the size it claims, and survive a save and a load unchanged.

#include "picture/BmpReader.h"
#include "picture/MemorySource.h"
#include "picture/Picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Enough for every picture that small inputs describe in full; run-length data that ends at once
// can describe far larger ones, which then fail with the out-of-memory message like real files
// too large for the machine.
constexpr std::uint64_t kPixelByteLimit = 4 * 1024 * 1024;

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    BmpImage image;
    try {
        MemorySource source(bytes);
        image = BmpReader({.memoryBytes = kPixelByteLimit}).read(source);
    } catch (const PictureError &) {
        return 0;
    }
    const auto count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    require(image.pixels.size() == count);
    for (const std::uint32_t pixel : image.pixels) {
        require((pixel >> 24) == 0xffu);
    }

    // The same bytes through the picture, whose reader has a larger limit, give the same pixels;
    // those survive the writer and the reader again.
    Picture picture;
    picture.loadFromBytes(bytes);
    require(picture.width() == image.width && picture.height() == image.height);
    require(count == 0 || std::equal(image.pixels.begin(), image.pixels.end(), picture.bits()));
    Picture reloaded;
    reloaded.loadFromBytes(picture.saveToBytes());
    require(reloaded.width() == image.width && reloaded.height() == image.height);
    require(count == 0 || std::equal(image.pixels.begin(), image.pixels.end(), reloaded.bits()));
    return 0;
}
