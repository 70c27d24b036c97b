// libFuzzer target for the bitmap reader. Any bytes must either decode or fail with PictureError;
// what decodes must be opaque, of the size it claims, and survive a save and a load unchanged. A
// colour profile handed over must lie within the bytes; an embedded PNG or JPEG stream comes with
// no pixels and is refused by the plain picture load.

#include "bmp/BitmapFile.h"
#include "bmp/BmpReader.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/MemorySource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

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
    require(image.iccProfile.empty() || image.iccProfile.size() < size);
    if (image.embedded) {
        require(image.pixels.empty() && image.width > 0 && image.height > 0);
        require(!image.embedded->bytes.empty() && image.embedded->bytes.size() < size);
        std::string refusal;
        try {
            Picture picture;
            loadBitmapBytes(picture, bytes);
        } catch (const PictureError &error) {
            refusal = error.what();
        }
        require(refusal == invalidBitmapError().what());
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
    loadBitmapBytes(picture, bytes);
    require(picture.width() == image.width && picture.height() == image.height);
    require(count == 0 || std::equal(image.pixels.begin(), image.pixels.end(), picture.bits()));
    Picture reloaded;
    loadBitmapBytes(reloaded, bitmapBytes(picture));
    require(reloaded.width() == image.width && reloaded.height() == image.height);
    require(count == 0 || std::equal(image.pixels.begin(), image.pixels.end(), reloaded.bits()));
    return 0;
}
