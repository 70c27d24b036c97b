/*
 * Carries a frame's image between a still WebP file and the bare chunks an animation's frame
 * holds. imageChunksOf walks a still file and copies its image chunks byte for byte; losslessChunk
 * wraps a raw bitstream in the same form. stillFileOf goes the other way and puts file headers
 * before the chunks. No pixels are decoded: alpha is judged from chunk codes and one header bit.
 */
#include "webp/ImageChunks.h"

#include "picture/PictureErrors.h"
#include "storage/MemorySource.h"
#include "webp/RiffLayout.h"
#include "webp/WebPErrors.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

using RiffLayout::isFourCc;
using RiffLayout::kChunkHeaderSize;
using RiffLayout::kFileHeaderSize;
using RiffLayout::kFourCcSize;
using RiffLayout::kSizeFieldSize;
using RiffLayout::u32At;
using FourCc = std::string_view;

// The VP8L header (RFC 9649, section 3.2): the signature byte, then 14 bits of width - 1, 14 of
// height - 1 and the alpha_is_used bit, read from the least significant bit up, which makes it bit
// 4 of the fifth byte.
constexpr std::size_t kVp8lAlphaByte = 4;
// 8 + 14 + 14 = 36 bits come before the flag, and 36 = 4 x 8 + 4.
constexpr std::uint8_t kVp8lAlphaBit = 0x10;

ImageChunks chunksOf(std::span<const std::uint8_t> still)
{
    MemorySource source(still);
    if (!isFourCc(source.take(kFourCcSize), "RIFF")) {
        throw encodingError();
    }
    // The size field is passed over unread: the loop below runs to the end of still instead.
    source.skip(kSizeFieldSize);
    if (!isFourCc(source.take(kFourCcSize), "WEBP")) {
        throw encodingError();
    }
    ImageChunks image;
    while (source.remaining() > 0) {
        const std::span<const std::uint8_t> header = source.take(kChunkHeaderSize);
        const std::span<const std::uint8_t> code = header.first(kFourCcSize);
        const std::uint32_t size = u32At(header.subspan(kFourCcSize));
        const std::span<const std::uint8_t> payload = source.take(size);
        // The size leaves out the padding byte: a payload of 5 bytes is followed by 1, one of 6 by
        // none.
        const std::span<const std::uint8_t> padding = source.take(size % 2);
        if (isFourCc(code, "ALPH") || isFourCc(code, "VP8 ") || isFourCc(code, "VP8L")) {
            image.bytes.insert(image.bytes.end(), header.begin(), header.end());
            image.bytes.insert(image.bytes.end(), payload.begin(), payload.end());
            image.bytes.insert(image.bytes.end(), padding.begin(), padding.end());
        }
        // An ALPH chunk counts as alpha without a look at its values; a VP8L payload too short to
        // hold the flag adds none.
        image.hasAlpha = image.hasAlpha || isFourCc(code, "ALPH") ||
                         (isFourCc(code, "VP8L") && payload.size() > kVp8lAlphaByte &&
                          (payload[kVp8lAlphaByte] & kVp8lAlphaBit) != 0);
    }
    if (image.bytes.empty()) {
        throw encodingError();
    }
    return image;
}

void putU32(std::uint8_t *bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void putU24(std::uint8_t *bytes, std::uint32_t value)
{
    for (int i = 0; i < 3; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

ImageChunks imageChunksOf(std::span<const std::uint8_t> still)
{
    // The still file comes from libwebp; a short one is its fault, not a reader's.
    try {
        return chunksOf(still);
    } catch (const PictureError &) {
        throw encodingError();
    }
}

ImageChunks losslessChunk(std::span<const std::uint8_t> bitstream, bool hasAlpha)
{
    assert(bitstream.size() <= UINT32_MAX);
    // The size field leaves out the padding: a bitstream of 5 bytes makes a chunk of 14 that says
    // 5, its last byte still zero.
    const auto size = static_cast<std::uint32_t>(bitstream.size());
    ImageChunks image;
    image.hasAlpha = hasAlpha;
    // Sized at once, the padding byte included, and filled in place.
    image.bytes.assign(kChunkHeaderSize + bitstream.size() + bitstream.size() % 2, 0);
    const FourCc code = "VP8L";
    auto at = std::copy(code.begin(), code.end(), image.bytes.begin());
    for (int shift = 0; shift < 32; shift += 8) {
        *at++ = static_cast<std::uint8_t>((size >> shift) & 0xffu);
    }
    std::copy(bitstream.begin(), bitstream.end(), at);
    return image;
}

// width and height are used only when an ALPH chunk comes first; each must then be 1 to 2^24, as
// it is stored less one in 24 bits.
std::vector<std::uint8_t> stillFileOf(std::span<const std::uint8_t> chunks, int width, int height)
{
    constexpr std::uint32_t kVp8xPayload = 10;
    constexpr std::uint8_t kAlphaFlag = 0x10;
    // A lossy image with alpha needs the extended header that says so.
    const bool alpha = chunks.size() >= kFourCcSize && isFourCc(chunks.first(kFourCcSize), "ALPH");
    std::array<std::uint8_t, kChunkHeaderSize + kVp8xPayload> vp8x{'V', 'P', '8', 'X'};
    const std::size_t headers = kFileHeaderSize + (alpha ? vp8x.size() : 0);
    // Sized at once and filled in place.
    std::vector<std::uint8_t> file(headers + chunks.size());
    // The length is given because the literal holds zero bytes; those four are the size, filled in
    // last.
    std::memcpy(file.data(), "RIFF\0\0\0\0WEBP", kFileHeaderSize);
    if (alpha) {
        putU32(vp8x.data() + kFourCcSize, kVp8xPayload);
        vp8x[kChunkHeaderSize] = kAlphaFlag;
        // Three reserved bytes after the flags stay zero. A width of 640 is stored as 639, bytes
        // 7F 02 00.
        putU24(vp8x.data() + kChunkHeaderSize + 4, static_cast<std::uint32_t>(width - 1));
        putU24(vp8x.data() + kChunkHeaderSize + 7, static_cast<std::uint32_t>(height - 1));
        std::copy(vp8x.begin(), vp8x.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(kFileHeaderSize));
    }
    std::copy(chunks.begin(), chunks.end(), file.begin() + static_cast<std::ptrdiff_t>(headers));
    // The size leaves out the code RIFF and itself: a lone chunk of 14 bytes gives a file of 26
    // and a size of 18.
    putU32(file.data() + kFourCcSize, static_cast<std::uint32_t>(file.size() - 8));
    return file;
}
