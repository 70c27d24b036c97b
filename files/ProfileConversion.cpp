#include "files/ProfileConversion.h"

#include "core/UniqueFd.h"
#include "picture/PictureErrors.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Writes all the bytes at offset; false when the memory file cannot take them.
bool writeAll(int fd, const void *bytes, std::size_t count, off_t offset)
{
    const auto *at = static_cast<const char *>(bytes);
    while (count > 0) {
        const ssize_t wrote = ::pwrite(fd, at, count, offset);
        if (wrote <= 0) {
            return false;
        }
        at += wrote;
        count -= static_cast<std::size_t>(wrote);
        offset += wrote;
    }
    return true;
}

} // namespace

std::unique_ptr<SandboxedDecoding>
startProfileConversion(std::span<const std::uint32_t> pixels, int width, int height,
                       std::span<const std::uint8_t> icc, const QString &fileName,
                       SandboxedDecoding::Purpose purpose, const PictureLimits &limits)
{
    // The helper's file: the profile, then the pixels.
    const UniqueFd file(::memfd_create("vrell-profile", MFD_CLOEXEC));
    if (!file.valid() || !writeAll(file.get(), icc.data(), icc.size(), 0) ||
        !writeAll(file.get(), pixels.data(), pixels.size_bytes(),
                  static_cast<off_t>(icc.size()))) {
        throw outOfMemoryError();
    }
    return std::make_unique<SandboxedDecoding>(file.get(), QSize(width, height), fileName,
                                               purpose, limits);
}
