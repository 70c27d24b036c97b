#pragma once

#include "picture/Picture.h"
#include "picture/PictureErrors.h"

#include <cstdint>
#include <string>
#include <vector>

// Every pixel of a picture, row after row from the top.
std::vector<std::uint32_t> pixelsOf(const Picture &picture);

// A picture of the given size whose pixels are pseudo-random colours drawn from seed.
Picture randomPicture(int width, int height, unsigned seed);

// size bytes in a pattern that seed chooses: contents that a reader must hand over unchanged.
std::vector<std::uint8_t> patternBytes(std::size_t size, unsigned seed);

// round(value * 255 / (2^bits - 1)): a channel of bits bits widened to 8.
std::uint32_t expandChannel(std::uint32_t value, int bits);

// The messages of a failed save.
inline const std::string kWriteError = "ストリームへの書き込みエラー";
std::string cannotCreate(const std::string &fileName);

// Runs action, which must throw PictureError, and returns its message.
template <typename Action>
std::string failureOf(Action action)
{
    try {
        action();
    } catch (const PictureError &error) {
        return error.what();
    }
    return "(no error)";
}

std::vector<std::uint8_t> readFileBytes(const std::string &path);
void writeFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};
