#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A thumbnail made the straightforward way, to check the one made while decoding: the whole
// picture decoded first (width * height pixels, 0xffRRGGBB, top-down), then every box of pixels
// summed and averaged, box after box. Box (tx, ty) spans the columns from tx * width / thumbWidth
// up to the next box's first column, and the rows likewise.
inline std::vector<std::uint32_t> boxAverage(const std::uint32_t *pixels, int width, int height,
                                             int thumbWidth, int thumbHeight)
{
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    const auto tw = static_cast<std::uint64_t>(thumbWidth);
    const auto th = static_cast<std::uint64_t>(thumbHeight);
    std::vector<std::uint32_t> thumbnail;
    for (std::uint64_t ty = 0; ty < th; ++ty) {
        for (std::uint64_t tx = 0; tx < tw; ++tx) {
            std::uint64_t sums[3] = {};
            std::uint64_t count = 0;
            for (std::uint64_t y = ty * h / th; y < (ty + 1) * h / th; ++y) {
                for (std::uint64_t x = tx * w / tw; x < (tx + 1) * w / tw; ++x) {
                    const std::uint32_t pixel = pixels[y * w + x];
                    sums[0] += (pixel >> 16) & 0xffu;
                    sums[1] += (pixel >> 8) & 0xffu;
                    sums[2] += pixel & 0xffu;
                    ++count;
                }
            }
            std::uint32_t average = 0xff000000u;
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint64_t value = (sums[channel] + count / 2) / count;
                average |= static_cast<std::uint32_t>(value) << (16 - 8 * channel);
            }
            thumbnail.push_back(average);
        }
    }
    return thumbnail;
}
