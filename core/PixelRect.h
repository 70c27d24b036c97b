#pragma once

#include <cstddef>

// A rectangle of a picture, in pixels.
struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// How many pixels rect holds.
inline std::size_t areaOf(const PixelRect &rect)
{
    return static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
}

// Where pixel (x, y) lies among pixels stored row after row from the top, width to a row.
inline std::size_t offsetOf(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}
