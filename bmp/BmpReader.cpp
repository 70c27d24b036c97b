#include "bmp/BmpReader.h"

#include "bmp/BmpHeader.h"
#include "bmp/Downsampler.h"
#include "bmp/HuffmanDecoder.h"
#include "bmp/RleDecoder.h"
#include "bmp/RowConverter.h"
#include "bmp/RunPainters.h"
#include "core/Pixel.h"
#include "picture/PictureErrors.h"
#include "storage/ByteSource.h"
#include "storage/FileSource.h"
#include "storage/MemorySource.h"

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

// Stored row number stored is row yOf() of the picture, counted from the top.
std::uint64_t yOf(const BmpHeader &header, std::uint64_t stored)
{
    const auto height = static_cast<std::uint64_t>(header.height);
    return header.rowOrder == RowOrder::TopDown ? stored : height - 1 - stored;
}

// Reads the stored rows of an uncompressed bitmap a batch at a time and converts each to pixels.
// rowMemory(stored, y) gives the memory for stored row number stored, which is row y from the top:
// room for the picture's width in pixels, which holds the stored row where it is converted in
// place. converted(y, row) is told of each row once it holds its pixels.
//
// Whether a picture with alpha is laid on white is known only once a non-zero alpha turns up, at
// the end of the file perhaps; a second pass over the file to find out would cost as much as the
// decoding itself. Until then rows are converted as opaque. Every row before the first one with
// alpha has alpha 0 throughout, so laid on white it is plain white: onWhite(count) is told that
// the first count stored rows, converted as opaque already, are white.
template <typename RowMemory, typename Converted, typename OnWhite>
void readStoredRows(ByteSource &source, const BmpHeader &header, std::uint64_t batchRows,
                    RowMemory rowMemory, Converted converted, OnWhite onWhite)
{
    const auto height = static_cast<std::uint64_t>(header.height);
    const std::uint64_t stride = RowConverter::strideOf(header.width, header.bitsPerPixel);
    const RowConverter converter(header);
    AlphaUse alpha = AlphaUse::Ignored;
    // Wide pixels are read into a batch of their own.
    std::vector<std::uint8_t> wide(converter.convertsInPlace() ? 0 : batchRows * stride);
    const auto storedBytes = [&](std::uint64_t stored) {
        return converter.convertsInPlace()
                   ? reinterpret_cast<std::uint8_t *>(rowMemory(stored, yOf(header, stored)))
                   : wide.data() + stored % batchRows * stride;
    };
    std::vector<std::span<std::uint8_t>> batch;
    for (std::uint64_t first = 0; first < height; first += batchRows) {
        const std::uint64_t end = std::min(height, first + batchRows);
        batch.clear();
        for (std::uint64_t stored = first; stored < end; ++stored) {
            batch.emplace_back(storedBytes(stored), static_cast<std::size_t>(stride));
        }
        source.read(batch);
        for (std::uint64_t stored = first; stored < end; ++stored) {
            const std::uint8_t *bytes = storedBytes(stored);
            if (alpha == AlphaUse::Ignored && converter.hasAlpha() && converter.anyAlpha(bytes)) {
                alpha = AlphaUse::OnWhite;
                onWhite(stored);
            }
            std::uint32_t *row = rowMemory(stored, yOf(header, stored));
            if (converter.convertsInPlace()) {
                converter.convertInPlace(row, alpha);
            } else {
                converter.convert(bytes, row, alpha);
            }
            converted(yOf(header, stored), row);
        }
    }
}

// How many rows of width pixels make a batch of about kBatchBytes.
std::uint64_t batchRowsOf(std::uint64_t rowBytes)
{
    return std::clamp<std::uint64_t>(kBatchBytes / rowBytes, 1, kMaxBatchRows);
}

// The batch for the header's rows: wide pixels are read into a batch of their own, the others
// into the pixels' memory.
std::uint64_t batchRowsOf(const BmpHeader &header)
{
    return batchRowsOf(std::max(RowConverter::strideOf(header.width, header.bitsPerPixel),
                                static_cast<std::uint64_t>(header.width) * sizeof(std::uint32_t)));
}

// Calls work(decoder) with the decoder of the header's stream, which runs to its own end.
template <typename Work>
void withStreamDecoder(const BmpHeader &header, Work work)
{
    if (header.format == PixelFormat::Huffman1D) {
        work(HuffmanDecoder(header));
    } else {
        work(RleDecoder(header));
    }
}

// Moves the source to offset, ahead of it or behind.
void seek(ByteSource &source, std::uint64_t offset)
{
    if (offset >= source.offset()) {
        source.skip(offset - source.offset());
    } else {
        source.rewind(offset);
    }
}

std::vector<std::uint8_t> readBytes(ByteSource &source, std::uint64_t count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    const std::span<std::uint8_t> piece(bytes);
    source.read({&piece, 1});
    return bytes;
}

// The embedded stream, where the header left the source.
EmbeddedStream readEmbedded(ByteSource &source, const BmpHeader &header)
{
    EmbeddedStream stream;
    stream.format = header.format == PixelFormat::EmbeddedPng ? EmbeddedStream::Format::Png
                                                              : EmbeddedStream::Format::Jpeg;
    stream.bytes = readBytes(source, header.streamSize);
    return stream;
}

// The embedded colour profile, read last: it usually follows the pixel data.
std::vector<std::uint8_t> readProfile(ByteSource &source, const BmpHeader &header)
{
    if (!header.profile) {
        return {};
    }
    seek(source, header.profile->offset);
    return readBytes(source, header.profile->size);
}

BmpImage readImage(ByteSource &source, const PictureLimits &limits)
{
    return withMemoryMessage([&] { return BmpReader(limits).read(source); });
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

    if (isEmbedded(header.format)) {
        limits_.check(header.width, header.height);
        image.embedded = readEmbedded(source, header);
    } else if (isRunLength(header.format)) {
        // The stream runs to its end, wherever biSizeImage says it ends. It is walked once, a
        // chunk at a time, before the pixels are allocated, so that a few bytes claiming a huge
        // picture are refused without memory being spent on it; then it is read again, from the
        // page cache by now, and painted. Holding the stream instead would cost as much memory as
        // the file is long, and a stream can be far longer than its picture.
        withStreamDecoder(header, [&](const auto &decoder) {
            const std::uint64_t start = source.offset();
            decoder.walk(source, NoPainter());
            limits_.check(header.width, header.height);
            image.pixels = allocatePixels(width * height, kUndefinedPixel);
            source.rewind(start);
            decoder.walk(source, PicturePainter(image.pixels.data(), header.width));
        });
    } else {
        requireAllRows(header, source);
        limits_.check(header.width, header.height);
        // Every pixel is written below: each stored row is converted into its row of the picture.
        image.pixels = allocatePixels(width * height);
        std::uint32_t *pixels = image.pixels.data();
        readStoredRows(
            source, header, batchRowsOf(header),
            [&](std::uint64_t, std::uint64_t y) { return pixels + y * width; },
            [](std::uint64_t, const std::uint32_t *) {},
            [&](std::uint64_t count) {
                for (std::uint64_t stored = 0; stored < count; ++stored) {
                    std::fill_n(pixels + yOf(header, stored) * width, width, kWhitePixel);
                }
            });
    }
    image.width = header.width;
    image.height = header.height;
    image.iccProfile = readProfile(source, header);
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
    thumbnail.pictureWidth = header.width;
    thumbnail.pictureHeight = header.height;
    if (isEmbedded(header.format)) {
        limits_.check(header.width, header.height);
        thumbnail.embedded = readEmbedded(source, header);
        thumbnail.iccProfile = readProfile(source, header);
        return thumbnail;
    }

    Downsampler downsampler(header.width, header.height, side, kUndefinedPixel);
    if (isRunLength(header.format)) {
        // One pass is enough: what is painted goes into the thumbnail, which is small, and a
        // stream that ends too soon throws the thumbnail away. Skipped pixels cost nothing.
        withStreamDecoder(header, [&](const auto &decoder) {
            decoder.walk(source, ThumbnailPainter(downsampler));
        });
        limits_.check(header.width, header.height);
    } else {
        requireAllRows(header, source);
        limits_.check(header.width, header.height);
        // A batch of rows at a time, each row with room for its pixels.
        const std::uint64_t batchRows = batchRowsOf(header);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(batchRows * width));
        readStoredRows(
            source, header, batchRows,
            [&](std::uint64_t stored, std::uint64_t) {
                return rows.data() + stored % batchRows * width;
            },
            [&](std::uint64_t y, const std::uint32_t *row) {
                downsampler.addPixels(static_cast<std::int64_t>(y), 0,
                                      std::span(row, static_cast<std::size_t>(width)));
            },
            [&](std::uint64_t count) {
                // The rows summed so far turn white: the boxes start again from those.
                downsampler = Downsampler(header.width, header.height, side, kUndefinedPixel);
                for (std::uint64_t stored = 0; stored < count; ++stored) {
                    downsampler.addRun(static_cast<std::int64_t>(yOf(header, stored)), 0,
                                       static_cast<std::size_t>(width), kWhitePixel);
                }
            });
    }
    thumbnail.width = downsampler.width();
    thumbnail.height = downsampler.height();
    thumbnail.pixels = downsampler.pixels();
    thumbnail.iccProfile = readProfile(source, header);
    return thumbnail;
}

BmpImage readBitmapFile(const std::string &fileName, const PictureLimits &limits)
{
    FileSource source(fileName);
    return readImage(source, limits);
}

BmpImage readBitmapBytes(std::span<const std::uint8_t> bytes, const PictureLimits &limits)
{
    MemorySource source(bytes);
    return readImage(source, limits);
}
