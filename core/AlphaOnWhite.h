#pragma once

#include "core/Pixel.h"

#include <cstddef>
#include <cstdint>

// A pixel with alpha is laid on white, as if painted onto the blank picture; PNG files with alpha
// become the same through Qt's premultiplied pixels.
//
// The pixel 0xffRRGGBB of rgb (0x??RRGGBB) with alpha, laid on white: each channel c becomes
// round(c * alpha / 255) + 255 - alpha. c * alpha / 255 never lies half way between two integers
// (255 is odd and 2 * c * alpha even), and for every t up to 255 * 255, (t + 128 + ((t + 128) >>
// 8)) >> 8 is round(t / 255) exactly; red and blue are worked out side by side in one word, in
// lanes of 16 bits that the sums never overflow. The rounded product is at most alpha, so adding
// 255 - alpha carries into no other channel.
constexpr Pixel onWhite(std::uint32_t rgb, std::uint32_t alpha)
{
    std::uint32_t redBlue = (rgb & 0x00ff00ffu) * alpha + 0x00800080u;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t green = ((rgb >> 8) & 0xffu) * alpha + 0x80u;
    green = (green + (green >> 8)) >> 8;
    return (kOpaquePixel | redBlue | green << 8) + (255 - alpha) * 0x010101u;
}

// Lays count pixels of the usual 32-bit layout with alpha, 0xAARRGGBB stored little-endian, on
// white as onWhite() does. stored may be the memory of pixels itself.
void layOnWhite(const std::uint8_t *stored, std::uint32_t *pixels, std::size_t count);
