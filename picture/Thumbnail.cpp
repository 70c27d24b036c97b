#include "picture/Thumbnail.h"

#include "picture/BmpReader.h"
#include "picture/FileSource.h"
#include "picture/MemorySource.h"
#include "picture/PictureErrors.h"

#include <new>

namespace {

Thumbnail readThumbnail(ByteSource &source, int side, const PictureLimits &limits)
{
    try {
        return BmpReader(limits).readThumbnail(source, side);
    } catch (const std::bad_alloc &) {
        throw outOfMemoryError();
    }
}

} // namespace

Thumbnail thumbnailOfFile(const std::string &fileName, int side, const PictureLimits &limits)
{
    FileSource source(fileName);
    return readThumbnail(source, side, limits);
}

Thumbnail thumbnailOfBytes(std::span<const std::uint8_t> bytes, int side,
                           const PictureLimits &limits)
{
    MemorySource source(bytes);
    return readThumbnail(source, side, limits);
}
