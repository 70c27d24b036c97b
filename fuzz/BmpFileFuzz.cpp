// libFuzzer target for bitmap files read as Open and the open dialog's preview read them: the
// bytes become a file in memory (memfd), which is opened by its name and read through the same
// code as any file the user picks, with a memory limit in force. A reader that allocated beyond
// the limit would trip libFuzzer's memory limit; one that spent time on pixels a stream never
// paints would trip its timeout. Whatever loads must also give the same thumbnail as the one
// averaged from the loaded picture, and whatever fails must fail for the preview with the same
// message.

#include "picture/Picture.h"
#include "picture/Thumbnail.h"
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

    Picture picture;
    std::string loadError;
    try {
        picture.loadFromFile(fileName, limits);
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

    require(thumbnail.pictureWidth == picture.width() &&
            thumbnail.pictureHeight == picture.height());
    if (picture.isEmpty()) {
        require(thumbnail.pixels.empty());
        return 0;
    }
    require(thumbnail.width >= 1 && thumbnail.width <= std::min(side, picture.width()));
    require(thumbnail.height >= 1 && thumbnail.height <= std::min(side, picture.height()));
    if (static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()) >
        kLargestCheckedPicture) {
        return 0;
    }
    require(thumbnail.pixels == boxAverage(picture.bits(), picture.width(), picture.height(),
                                           thumbnail.width, thumbnail.height));

    // The same bytes from memory give the same picture.
    Picture fromBytes;
    fromBytes.loadFromBytes(bytes, limits);
    require(fromBytes.width() == picture.width() && fromBytes.height() == picture.height());
    require(
        std::equal(picture.bits(),
                   picture.bits() + static_cast<std::ptrdiff_t>(picture.width()) * picture.height(),
                   fromBytes.bits()));
    return 0;
}
