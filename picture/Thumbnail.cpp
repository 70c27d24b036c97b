/*
 * Reads a thumbnail from a named file or from bytes in memory; both entry points wrap their input
 * in a local source and share one reading path.
 */
#include "picture/Thumbnail.h"

#include "picture/BmpReader.h"
#include "picture/FileSource.h"
#include "picture/MemorySource.h"
#include "picture/PictureErrors.h"

namespace {

Thumbnail readThumbnail(ByteSource &source, int side, const PictureLimits &limits)
{
    return withMemoryMessage([&] { return BmpReader(limits).readThumbnail(source, side); });
}

} // namespace

Thumbnail thumbnailOfFile(const std::string &fileName, int side, const PictureLimits &limits)
{
    // Constructed outside withMemoryMessage(), so whatever this constructor throws reaches the
    // caller unchanged.
    FileSource source(fileName);
    return readThumbnail(source, side, limits);
}

Thumbnail thumbnailOfBytes(std::span<const std::uint8_t> bytes, int side,
                           const PictureLimits &limits)
{
    MemorySource source(bytes);
    return readThumbnail(source, side, limits);
}
