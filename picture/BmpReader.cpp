#include "picture/BmpReader.h"

#include "picture/BmpHeader.h"
#include "picture/ByteSource.h"
#include "picture/PictureErrors.h"
#include "picture/RleDecoder.h"
#include "picture/RowConverter.h"

#include <algorithm>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <unistd.h>

namespace {

// Uncompressed rows are read in batches of about this many bytes, in one system call each: few
// calls for a large file, and each batch is still in the processor's cache when it is widened.
constexpr std::uint64_t kBatchBytes = 256 * 1024;
constexpr std::uint64_t kMaxBatchRows = 1024;

// Pixel memory for count pixels, each set to fill, or left for the caller to write every one of
// them when no fill is given.
template <typename... Fill>
PixelVector allocatePixels(std::uint64_t count, std::uint64_t byteLimit, Fill... fill)
{
    if (count > byteLimit / sizeof(std::uint32_t)) {
        throw outOfMemoryError();
    }
    try {
        return PixelVector(static_cast<std::size_t>(count), fill...);
    } catch (const std::bad_alloc &) {
        throw outOfMemoryError();
    } catch (const std::length_error &) {
        throw outOfMemoryError();
    }
}

} // namespace

std::uint64_t BmpReader::defaultPixelByteLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

BmpReader::BmpReader(std::uint64_t pixelByteLimit) : pixelByteLimit_(pixelByteLimit) {}

BmpImage BmpReader::read(ByteSource &source) const
{
    BmpImage image;
    if (source.remaining() == 0) {
        return image;
    }
    const BmpHeader header = BmpHeader::read(source);
    const auto width = static_cast<std::uint64_t>(header.width);
    const auto height = static_cast<std::uint64_t>(header.height);

    if (header.format == PixelFormat::Rle8 || header.format == PixelFormat::Rle4) {
        // The stream runs to its end-of-bitmap code, wherever biSizeImage says it ends. It is
        // walked once before the pixels are allocated, so a few bytes claiming a huge picture
        // are refused without memory being spent on it.
        const auto data = source.take(static_cast<std::size_t>(source.remaining()));
        const RleDecoder decoder(header.format, header.width, header.height);
        decoder.check(data);
        image.pixels = allocatePixels(width * height, pixelByteLimit_, kUndefinedPixel);
        decoder.decode(data, header.indexTable(), image.pixels.data());
    } else {
        const std::uint64_t stride = RowConverter::strideOf(header.width, header.bitsPerPixel);
        // Every row must be in the file, last row's padding included, before memory is spent.
        if (stride > source.remaining() / height) {
            throw readError();
        }
        // Every pixel is written below: each stored row is read into the start of its row of
        // the picture and widened there.
        image.pixels = allocatePixels(width * height, pixelByteLimit_);
        const RowConverter converter(header);
        const std::uint64_t batchRows =
            std::clamp<std::uint64_t>(kBatchBytes / stride, 1, kMaxBatchRows);
        std::vector<std::span<std::uint8_t>> batch;
        for (std::uint64_t first = 0; first < height; first += batchRows) {
            batch.clear();
            for (std::uint64_t stored = first; stored < std::min(height, first + batchRows);
                 ++stored) {
                const std::uint64_t y =
                    header.rowOrder == RowOrder::TopDown ? stored : height - 1 - stored;
                batch.emplace_back(
                    reinterpret_cast<std::uint8_t *>(image.pixels.data() + y * width),
                    static_cast<std::size_t>(stride));
            }
            source.read(batch);
            for (const auto &row : batch) {
                converter.convertInPlace(reinterpret_cast<std::uint32_t *>(row.data()));
            }
        }
    }
    image.width = header.width;
    image.height = header.height;
    return image;
}
