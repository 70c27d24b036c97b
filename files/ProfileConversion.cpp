/*
 * Packs a colour profile and the pixels it describes into one memory file and starts a helper
 * decoding on it.
 */
#include "files/ProfileConversion.h"

#include "picture/PictureErrors.h"
#include "storage/MemoryFile.h"

std::unique_ptr<SandboxedDecoding>
startProfileConversion(std::span<const std::uint32_t> pixels, int width, int height,
                       std::span<const std::uint8_t> icc, const QString &fileName,
                       SandboxedDecoding::Purpose purpose, const PictureLimits &limits)
{
    // The helper's file: the profile, then the pixels.
    const UniqueFd file =
        memoryFileOf("vrell-profile", {std::as_bytes(icc), std::as_bytes(pixels)});
    if (!file.valid()) {
        throw outOfMemoryError();
    }
    // Only the pixel size is sent beside the file. The descriptor may close on return, as the
    // constructor has sent it.
    return std::make_unique<SandboxedDecoding>(file.get(), QSize(width, height), fileName, purpose,
                                               limits);
}
