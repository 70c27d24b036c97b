#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The layout is the WebP container as RFC 9649 (WebP Image Format) lays it out in section 2: a RIFF
// file of chunks, each a four-character code, a little-endian 32-bit payload size and the payload,
// padded to an even length. An animation is the extended format: VP8X, ANIM, then an ANMF chunk a
// frame.
namespace RiffLayout {

inline constexpr std::size_t kFourCcSize = 4;
inline constexpr std::size_t kSizeFieldSize = 4;
inline constexpr std::size_t kChunkHeaderSize = kFourCcSize + kSizeFieldSize;
// A file's own header: "RIFF", the size of what follows it, "WEBP".
inline constexpr std::size_t kFileHeaderSize = 12;

// A little-endian number of 24 or 32 bits at the start of bytes.
inline std::uint32_t u24At(std::span<const std::uint8_t> bytes)
{
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
           (std::uint32_t{bytes[2]} << 16);
}
inline std::uint32_t u32At(std::span<const std::uint8_t> bytes)
{
    return u24At(bytes) | (std::uint32_t{bytes[3]} << 24);
}

// Whether bytes are the four-character code.
inline bool isFourCc(std::span<const std::uint8_t> bytes, std::string_view code)
{
    return std::equal(code.begin(), code.end(), bytes.begin(), bytes.end());
}

} // namespace RiffLayout
