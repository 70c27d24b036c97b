/*
 * Computes test pictures from the size and each pixel's position alone, so the same size gives the
 * same picture on every run. The noise in the two photos comes from a hash of x and y, whose
 * products wrap around as unsigned numbers, and not from a random generator.
 */
#include "tests/video/TestPictures.h"

#include <algorithm>
#include <cstdint>

std::vector<Pixel> photoLike(int width, int height)
{
    std::vector<Pixel> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t hash = static_cast<std::uint32_t>(x) * 2654435761u ^
                                 static_cast<std::uint32_t>(y) * 2246822519u;
            hash ^= hash >> 15;
            // Adds noise from 0 to 7, out of three bits of the hash that no other channel uses.
            // The sum must stay below 256, since the channels are joined without a mask: at a
            // width of 100, red reaches at most 30 + 99 * 2 + 7 = 235.
            const auto channel = [&](int base, int span, int at, int shift) {
                return static_cast<std::uint32_t>(base + at * span +
                                                  static_cast<int>((hash >> shift) & 7u));
            };
            const std::uint32_t red = channel(30, 200 / std::max(width, 1), x, 0);
            const std::uint32_t green = channel(40, 180 / std::max(height, 1), y, 3);
            const std::uint32_t blue =
                channel(60, 0, 0, 6) + static_cast<std::uint32_t>((x + y) % 97);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = 0xff000000u | red << 16 | green << 8 | blue;
        }
    }
    return pixels;
}

std::vector<Pixel> smoothPhoto(int width, int height)
{
    std::vector<Pixel> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t hash = static_cast<std::uint32_t>(x) * 2654435761u ^
                                 static_cast<std::uint32_t>(y) * 2246822519u;
            hash ^= hash >> 13;
            // Dividing by the width less one brings the last column to exactly 255. A width of 1
            // would then divide by zero, so the divisor is at least 1.
            const int red = 255 * x / std::max(width - 1, 1);
            const int green = 255 * y / std::max(height - 1, 1);
            const int blue = 96 + (x + 2 * y) % 64 + static_cast<int>(hash & 7u);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] =
                pixelFromRgb(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                             static_cast<std::uint8_t>(blue));
        }
    }
    return pixels;
}

std::vector<Pixel> flatDrawing(int width, int height)
{
    // A level rises by 51 every 16 pixels and starts over after 96: at 40 it is 2 * 51 = 102, at
    // 100 it is 0 again.
    std::vector<Pixel> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Squares of 16 pixels, in 6 x 6 colours.
            const auto level = [](int at) { return static_cast<std::uint8_t>(at / 16 % 6 * 51); };
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = pixelFromRgb(level(x), level(y), 90);
        }
    }
    return pixels;
}
