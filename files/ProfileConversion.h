#pragma once

#include <cstdint>
#include <span>

// Converts pixels (0xffRRGGBB) from the colours of an ICC profile that a bitmap embeds to sRGB.
// The profile is outside bytes, parsed by LittleCMS in the sandboxed decoding helper, which
// converts the pixels in memory the program shares with it. A profile the helper cannot use, a
// helper that fails or takes too long, leave the pixels as they are: a broken profile is never an
// error of the picture's. Waits for the helper: a bitmap is read at once.
void convertThroughProfile(std::span<std::uint32_t> pixels, std::span<const std::uint8_t> icc);
