#pragma once

#include "webp/ImageChunks.h"

#include <cstdint>
#include <vector>

// A RIFF file of the image's chunks alone, as libwebp decodes a still picture.
inline std::vector<std::uint8_t> stillFileOf(const ImageChunks &image)
{
    std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    file.insert(file.end(), image.bytes.begin(), image.bytes.end());
    const auto riffSize = static_cast<std::uint32_t>(file.size() - 8);
    for (std::size_t i = 0; i < 4; ++i) {
        file[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    }
    return file;
}
