/*
 * Moves pictures to and from BMP data in one piece: both loaders decode into a separate BmpImage
 * and pass it through load(), while both savers give BmpWriter the picture's size and bits, one
 * for a file and one for a vector.
 */
#include "bmp/BitmapFile.h"

#include "bmp/BmpReader.h"
#include "bmp/BmpWriter.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/ByteSink.h"

#include <utility>

namespace {

class VectorSink final : public ByteSink
{
public:
    explicit VectorSink(std::vector<std::uint8_t> &bytes) : bytes_(bytes) {}
    void write(std::span<const std::uint8_t> bytes) override
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }

private:
    // Refers to the caller's vector, which must outlive the sink.
    std::vector<std::uint8_t> &bytes_;
};

// Takes a whole decoded image; only a complete picture replaces the one there was.
void load(Picture &picture, BmpImage &&image)
{
    // Tested before setPixels(), so refusing an embedded stream leaves the old picture in place.
    if (image.embedded) {
        throw invalidBitmapError();
    }
    picture.setPixels(image.width, image.height, std::move(image.pixels));
}

} // namespace

void loadBitmapFile(Picture &picture, const std::string &fileName, const PictureLimits &limits)
{
    load(picture, readBitmapFile(fileName, limits));
}

void loadBitmapBytes(Picture &picture, std::span<const std::uint8_t> bytes,
                     const PictureLimits &limits)
{
    load(picture, readBitmapBytes(bytes, limits));
}

void saveBitmapFile(const Picture &picture, const std::string &fileName)
{
    withMemoryMessage(
        [&] { BmpWriter::writeFile(fileName, picture.width(), picture.height(), picture.bits()); });
}

std::vector<std::uint8_t> bitmapBytes(const Picture &picture)
{
    std::vector<std::uint8_t> bytes;
    // Reserves the whole file's size at once, so that the sink's appends need not regrow the
    // vector and copy what it holds.
    bytes.reserve(static_cast<std::size_t>(BmpWriter::fileSize(picture.width(), picture.height())));
    VectorSink sink(bytes);
    BmpWriter::write(picture.width(), picture.height(), picture.bits(), sink);
    return bytes;
}
