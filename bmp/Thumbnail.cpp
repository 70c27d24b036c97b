/*
 * Wraps a named file or bytes already in memory in a byte source, then has one shared helper run a
 * new reader on it under the caller's limits.
 */
#include "bmp/Thumbnail.h"

#include "bmp/BmpReader.h"
#include "picture/PictureErrors.h"
#include "storage/FileSource.h"
#include "storage/MemorySource.h"

namespace {

Thumbnail readThumbnail(ByteSource &source, int side, const PictureLimits &limits)
{
    return withMemoryMessage([&] { return BmpReader(limits).readThumbnail(source, side); });
}

} // namespace

Thumbnail thumbnailOfFile(const std::string &fileName, int side, const PictureLimits &limits)
{
    // Opened outside withMemoryMessage, so a throw from this constructor bypasses that wrapper.
    FileSource source(fileName);
    return readThumbnail(source, side, limits);
}

Thumbnail thumbnailOfBytes(std::span<const std::uint8_t> bytes, int side,
                           const PictureLimits &limits)
{
    MemorySource source(bytes);
    return readThumbnail(source, side, limits);
}
