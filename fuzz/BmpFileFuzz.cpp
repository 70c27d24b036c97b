// libFuzzer target for bitmap files read as Open and the open dialog's preview read them: the
// bytes become a file in memory (memfd), which is opened by its name and read through the same
// code as any file the user picks, with a memory limit in force. A reader that allocated beyond
// the limit would trip libFuzzer's memory limit; one that spent time on pixels a stream never
// paints would trip its timeout. Whatever loads must also give the same thumbnail as the one
// averaged from the loaded picture, with the same colour profile and embedded stream, and
// whatever fails must fail for the preview with the same message.

#include "bmp/BmpReader.h"
#include "bmp/Thumbnail.h"
#include "picture/PictureErrors.h"
#include "tests/support/BoxAverage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Far below libFuzzer's own memory limit, and far above what inputs of a few kilobytes describe
// in full. Pictures up to this size are decoded and checked; larger ones must be refused with the
// out-of-memory message before any of their memory is asked for.
constexpr std::uint64_t kMemoryLimit = 64 * 1024 * 1024;
// Pictures up to this many pixels are checked pixel by pixel against the slow ways of making them;
// larger ones only for their size, so that a run meets many inputs rather than few large ones.
constexpr std::uint64_t kLargestCheckedPicture = 1024 * 1024;
// Thumbnails of 1 to 16 pixels a side, chosen by the input's length, so that small pictures are
// shrunk too and boxes of every shape occur.
constexpr std::size_t kLargestSide = 16;

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// One file in memory for the whole run, rewritten for each input; its name reaches it through
// /proc, as a path the program could have been given.
class MemoryFile
{
public:
    MemoryFile() : fd_(::memfd_create("bmp-file-fuzz", MFD_CLOEXEC))
    {
        require(fd_ >= 0);
        name_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    const std::string &write(std::span<const std::uint8_t> bytes)
    {
        require(::ftruncate(fd_, 0) == 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            require(wrote > 0);
            done += static_cast<std::size_t>(wrote);
        }
        return name_;
    }

private:
    int fd_;
    std::string name_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static MemoryFile file;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string &fileName = file.write(bytes);
    const PictureLimits limits{.memoryBytes = kMemoryLimit};
    const int side = static_cast<int>(1 + size % kLargestSide);

    BmpImage image;
    std::string loadError;
    try {
        image = readBitmapFile(fileName, limits);
    } catch (const PictureError &error) {
        loadError = error.what();
    }
    Thumbnail thumbnail;
    std::string thumbnailError;
    try {
        thumbnail = thumbnailOfFile(fileName, side, limits);
    } catch (const PictureError &error) {
        thumbnailError = error.what();
    }
    // The preview refuses what Open refuses, for the same reason.
    require(loadError == thumbnailError);
    if (!loadError.empty()) {
        return 0;
    }

    require(thumbnail.pictureWidth == image.width && thumbnail.pictureHeight == image.height);
    require(thumbnail.iccProfile == image.iccProfile);
    require(thumbnail.embedded.has_value() == image.embedded.has_value());
    if (image.embedded) {
        require(thumbnail.embedded->format == image.embedded->format &&
                thumbnail.embedded->bytes == image.embedded->bytes);
        require(thumbnail.pixels.empty() && thumbnail.width == 0 && thumbnail.height == 0);
        return 0;
    }
    if (image.width == 0 || image.height == 0) {
        require(thumbnail.pixels.empty());
        return 0;
    }
    require(thumbnail.width >= 1 && thumbnail.width <= std::min(side, image.width));
    require(thumbnail.height >= 1 && thumbnail.height <= std::min(side, image.height));
    if (static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) >
        kLargestCheckedPicture) {
        return 0;
    }
    require(thumbnail.pixels == boxAverage(image.pixels.data(), image.width, image.height,
                                           thumbnail.width, thumbnail.height));

    // The same bytes from memory give the same image.
    const BmpImage fromBytes = readBitmapBytes(bytes, limits);
    require(fromBytes.width == image.width && fromBytes.height == image.height);
    require(fromBytes.pixels == image.pixels && fromBytes.iccProfile == image.iccProfile);
    return 0;
}
