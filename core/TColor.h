#pragma once

#include <cstdint>

// The colour value the program passes around, laid out as 0x00BBGGRR: red in bits 0-7, green in
// bits 8-15, blue in bits 16-23. The top byte is always 0.
using TColor = std::uint32_t;

// Dark red: red 204, green 0, blue 0.
inline constexpr TColor kDefaultBleedColor = 204;

constexpr TColor colorFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return TColor{red} | (TColor{green} << 8) | (TColor{blue} << 16);
}

constexpr std::uint8_t redOf(TColor color)
{
    return static_cast<std::uint8_t>(color & 0xffu);
}

constexpr std::uint8_t greenOf(TColor color)
{
    return static_cast<std::uint8_t>((color >> 8) & 0xffu);
}

constexpr std::uint8_t blueOf(TColor color)
{
    return static_cast<std::uint8_t>((color >> 16) & 0xffu);
}
