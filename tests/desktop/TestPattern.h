#pragma once

#include <cstdint>

// The pattern that the test window of another program shows: every pixel differs from its
// neighbours, and none has the colour of the blood, whose blue is 0.
inline std::uint32_t testPatternPixel(int x, int y)
{
    const auto red = static_cast<std::uint32_t>(x * 3) & 0xffu;
    const auto green = static_cast<std::uint32_t>(y * 5) & 0xffu;
    const auto blue = (static_cast<std::uint32_t>(x + y) & 0x7fu) | 0x80u;
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}
