#pragma once

#include "core/TColor.h"

#include <cstdint>

// A stored pixel of a picture, laid out as 0xffRRGGBB: blue in bits 0-7, green in bits 8-15, red
// in bits 16-23 and an opaque top byte, the layout a window shows as it is (Qt's QRgb). The
// opposite order of red and blue to a TColor's.
using Pixel = std::uint32_t;

inline constexpr Pixel kOpaquePixel = 0xff000000u;
inline constexpr Pixel kWhitePixel = 0xffffffffu;

constexpr Pixel pixelFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return kOpaquePixel | (Pixel{red} << 16) | (Pixel{green} << 8) | Pixel{blue};
}

// The one place where a TColor becomes a stored pixel.
constexpr Pixel pixelFromColor(TColor color)
{
    return pixelFromRgb(redOf(color), greenOf(color), blueOf(color));
}

constexpr std::uint8_t pixelRed(Pixel pixel)
{
    return static_cast<std::uint8_t>((pixel >> 16) & 0xffu);
}

constexpr std::uint8_t pixelGreen(Pixel pixel)
{
    return static_cast<std::uint8_t>((pixel >> 8) & 0xffu);
}

constexpr std::uint8_t pixelBlue(Pixel pixel)
{
    return static_cast<std::uint8_t>(pixel & 0xffu);
}
