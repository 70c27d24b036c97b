#pragma once

#include <cstddef>

// The layout is the WebP container as RFC 9649 (WebP Image Format) lays it out in section 2: a RIFF
// file of chunks, each a four-character code, a little-endian 32-bit payload size and the payload,
// padded to an even length. An animation is the extended format: VP8X, ANIM, then an ANMF chunk a
// frame.
namespace RiffLayout {

inline constexpr std::size_t kFourCcSize = 4;
inline constexpr std::size_t kSizeFieldSize = 4;
inline constexpr std::size_t kChunkHeaderSize = kFourCcSize + kSizeFieldSize;

} // namespace RiffLayout
