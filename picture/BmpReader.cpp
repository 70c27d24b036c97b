#include "picture/BmpReader.h"

#include "picture/BmpHeader.h"
#include "picture/ByteSource.h"
#include "picture/Downsampler.h"
#include "picture/PictureErrors.h"
#include "picture/RleDecoder.h"
#include "picture/RowConverter.h"

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

// Uncompressed rows are read in batches of about this many bytes, in one system call each: few
// calls for a large file, and each batch is still in the processor's cache when it is widened.
constexpr std::uint64_t kBatchBytes = 256 * 1024;
constexpr std::uint64_t kMaxBatchRows = 1024;

bool isRunLength(const BmpHeader &header)
{
    return header.format == PixelFormat::Rle8 || header.format == PixelFormat::Rle4;
}

// Throws the read error unless every stored row, the last row's padding included, is in the
// source.
void requireAllRows(const BmpHeader &header, const ByteSource &source)
{
    const std::uint64_t stride = RowConverter::strideOf(header.width, header.bitsPerPixel);
    if (stride > source.remaining() / static_cast<std::uint64_t>(header.height)) {
        throw readError();
    }
}

// Pixel memory for count pixels, each set to fill, or left for the caller to write every one of
// them when no fill is given. The limits have been checked; the system may still refuse.
template <typename... Fill>
PixelVector allocatePixels(std::uint64_t count, Fill... fill)
{
    return withMemoryMessage([&] { return PixelVector(static_cast<std::size_t>(count), fill...); });
}

// Reads the stored rows of an uncompressed bitmap a batch at a time and widens each to pixels.
// rowMemory(stored, y) gives the memory for stored row number stored, which is row y from the top:
// room for the picture's width in pixels, which always holds the stored row. converted(y, row) is
// told of each row once it holds its pixels.
template <typename RowMemory, typename Converted>
void readStoredRows(ByteSource &source, const BmpHeader &header, std::uint64_t batchRows,
                    RowMemory rowMemory, Converted converted)
{
    const auto height = static_cast<std::uint64_t>(header.height);
    const std::uint64_t stride = RowConverter::strideOf(header.width, header.bitsPerPixel);
    const RowConverter converter(header);
    const auto yOf = [&](std::uint64_t stored) {
        return header.rowOrder == RowOrder::TopDown ? stored : height - 1 - stored;
    };
    std::vector<std::span<std::uint8_t>> batch;
    for (std::uint64_t first = 0; first < height; first += batchRows) {
        const std::uint64_t end = std::min(height, first + batchRows);
        batch.clear();
        for (std::uint64_t stored = first; stored < end; ++stored) {
            batch.emplace_back(reinterpret_cast<std::uint8_t *>(rowMemory(stored, yOf(stored))),
                               static_cast<std::size_t>(stride));
        }
        source.read(batch);
        for (std::uint64_t stored = first; stored < end; ++stored) {
            std::uint32_t *row = rowMemory(stored, yOf(stored));
            converter.convertInPlace(row);
            converted(yOf(stored), row);
        }
    }
}

// How many rows of width pixels make a batch of about kBatchBytes.
std::uint64_t batchRowsOf(std::uint64_t rowBytes)
{
    return std::clamp<std::uint64_t>(kBatchBytes / rowBytes, 1, kMaxBatchRows);
}

} // namespace

BmpReader::BmpReader(const PictureLimits &limits) : limits_(limits) {}

BmpImage BmpReader::read(ByteSource &source) const
{
    BmpImage image;
    if (source.remaining() == 0) {
        return image;
    }
    const BmpHeader header = BmpHeader::read(source);
    const auto width = static_cast<std::uint64_t>(header.width);
    const auto height = static_cast<std::uint64_t>(header.height);

    if (isRunLength(header)) {
        // The stream runs to its end-of-bitmap code, wherever biSizeImage says it ends. It is
        // walked once, a chunk at a time, before the pixels are allocated, so that a few bytes
        // claiming a huge picture are refused without memory being spent on it; then it is read
        // again, from the page cache by now, and painted. Holding the stream instead would cost
        // as much memory as the file is long, and a stream can be far longer than its picture.
        const RleDecoder decoder(header.format, header.width, header.height, header.indexTable());
        const std::uint64_t start = source.offset();
        decoder.check(source);
        limits_.check(header.width, header.height);
        image.pixels = allocatePixels(width * height, kUndefinedPixel);
        source.rewind(start);
        decoder.decode(source, image.pixels.data());
    } else {
        requireAllRows(header, source);
        limits_.check(header.width, header.height);
        // Every pixel is written below: each stored row is read into the start of its row of
        // the picture and widened there.
        image.pixels = allocatePixels(width * height);
        std::uint32_t *pixels = image.pixels.data();
        readStoredRows(
            source, header, batchRowsOf(RowConverter::strideOf(header.width, header.bitsPerPixel)),
            [&](std::uint64_t, std::uint64_t y) { return pixels + y * width; },
            [](std::uint64_t, const std::uint32_t *) {});
    }
    image.width = header.width;
    image.height = header.height;
    return image;
}

Thumbnail BmpReader::readThumbnail(ByteSource &source, int side) const
{
    Thumbnail thumbnail;
    if (source.remaining() == 0) {
        return thumbnail;
    }
    const BmpHeader header = BmpHeader::read(source);
    const auto width = static_cast<std::uint64_t>(header.width);
    Downsampler downsampler(header.width, header.height, side, kUndefinedPixel);

    if (isRunLength(header)) {
        // One pass is enough: what is painted goes into the thumbnail, which is small, and a
        // stream that ends too soon throws the thumbnail away. Skipped pixels cost nothing.
        const RleDecoder decoder(header.format, header.width, header.height, header.indexTable());
        decoder.decode(source, downsampler);
        limits_.check(header.width, header.height);
    } else {
        requireAllRows(header, source);
        limits_.check(header.width, header.height);
        // A batch of rows at a time, each row with room for its pixels.
        const std::uint64_t batchRows = batchRowsOf(width * sizeof(std::uint32_t));
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(batchRows * width));
        readStoredRows(
            source, header, batchRows,
            [&](std::uint64_t stored, std::uint64_t) {
                return rows.data() + stored % batchRows * width;
            },
            [&](std::uint64_t y, const std::uint32_t *row) {
                downsampler.addPixels(static_cast<std::int64_t>(y), 0,
                                      std::span(row, static_cast<std::size_t>(width)));
            });
    }
    thumbnail.pictureWidth = header.width;
    thumbnail.pictureHeight = header.height;
    thumbnail.width = downsampler.width();
    thumbnail.height = downsampler.height();
    thumbnail.pixels = downsampler.pixels();
    return thumbnail;
}
