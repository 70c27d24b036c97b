#include "recording/OneFrameAnimation.h"

#include "picture/MemorySource.h"
#include "picture/PictureErrors.h"
#include "recording/RecordingState.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <utility>

// The layout is the WebP container as RFC 9649 (WebP Image Format) lays it out in section 2: a RIFF
// file of chunks, each a four-character code, a little-endian 32-bit payload size and the payload,
// padded to an even length. An animation is the extended format: VP8X, ANIM, then an ANMF chunk a
// frame.

namespace {

using FourCc = std::string_view;

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kVp8xPayloadSize = 10;
constexpr std::size_t kAnimPayloadSize = 6;
constexpr std::size_t kAnmfHeaderSize = 16;

// VP8X flags: bit 4 says some frame has alpha, bit 1 that the file is an animation.
constexpr std::uint8_t kAlphaFlag = 0x10;
constexpr std::uint8_t kAnimationFlag = 0x02;
// ANMF flags: bit 1 set means the frame replaces the canvas instead of being blended onto it;
// bit 0 clear means it is not disposed of afterwards.
constexpr std::uint8_t kDoNotBlend = 0x02;
// The background colour, in blue, green, red, alpha order: opaque white, as the encoder's. A player
// may fill the canvas with it where no frame has painted.
constexpr std::array<std::uint8_t, 4> kWhiteBackground = {0xff, 0xff, 0xff, 0xff};
// A loop count of 0 plays the animation over and over, as the animations of the encoder do.
constexpr std::uint16_t kLoopForever = 0;
// The VP8L header (RFC 9649, the lossless bitstream's RIFF header): the signature byte, then 14
// bits of width - 1, 14 of height - 1 and the alpha_is_used bit, read from the least significant
// bit up, which makes it bit 4 of the fifth byte.
constexpr std::size_t kVp8lAlphaByte = 4;
constexpr std::uint8_t kVp8lAlphaBit = 0x10;

class LittleEndianBytes
{
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value)
    {
        u8(static_cast<std::uint8_t>(value & 0xffu));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u24(std::uint32_t value)
    {
        assert(value < (1u << 24));
        u16(static_cast<std::uint16_t>(value & 0xffffu));
        u8(static_cast<std::uint8_t>(value >> 16));
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value & 0xffffu));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void fourCc(FourCc code)
    {
        assert(code.size() == 4);
        bytes_.insert(bytes_.end(), code.begin(), code.end());
    }
    void append(std::span<const std::uint8_t> bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

std::uint32_t u32At(std::span<const std::uint8_t> bytes)
{
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
           (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
}

bool isFourCc(std::span<const std::uint8_t> bytes, FourCc code)
{
    return std::equal(code.begin(), code.end(), bytes.begin(), bytes.end());
}

// The chunks of the still file that make up its image (ALPH, VP8 or VP8L), whole with their
// headers and padding, and whether the image has alpha.
struct ImageChunks
{
    std::vector<std::uint8_t> bytes;
    bool hasAlpha = false;
};

ImageChunks imageChunksOf(std::span<const std::uint8_t> still)
{
    MemorySource source(still);
    if (!isFourCc(source.take(4), "RIFF")) {
        throw encodingError();
    }
    source.skip(4);
    if (!isFourCc(source.take(4), "WEBP")) {
        throw encodingError();
    }
    ImageChunks image;
    while (source.remaining() > 0) {
        const std::span<const std::uint8_t> header = source.take(kChunkHeaderSize);
        const std::span<const std::uint8_t> code = header.first(4);
        const std::uint32_t size = u32At(header.subspan(4));
        const std::span<const std::uint8_t> payload = source.take(size);
        const std::span<const std::uint8_t> padding = source.take(size % 2);
        if (isFourCc(code, "ALPH") || isFourCc(code, "VP8 ") || isFourCc(code, "VP8L")) {
            image.bytes.insert(image.bytes.end(), header.begin(), header.end());
            image.bytes.insert(image.bytes.end(), payload.begin(), payload.end());
            image.bytes.insert(image.bytes.end(), padding.begin(), padding.end());
        }
        image.hasAlpha = image.hasAlpha || isFourCc(code, "ALPH") ||
                         (isFourCc(code, "VP8L") && payload.size() > kVp8lAlphaByte &&
                          (payload[kVp8lAlphaByte] & kVp8lAlphaBit) != 0);
    }
    if (image.bytes.empty()) {
        throw encodingError();
    }
    return image;
}

std::uint32_t sizeOf(std::size_t size)
{
    assert(size <= UINT32_MAX);
    return static_cast<std::uint32_t>(size);
}

} // namespace

std::vector<std::uint8_t> oneFrameAnimation(std::span<const std::uint8_t> still, int width,
                                            int height, std::chrono::milliseconds duration)
{
    // The still file comes from libwebp; a short one is its fault, not a reader's.
    const ImageChunks image = [&] {
        try {
            return imageChunksOf(still);
        } catch (const PictureError &) {
            throw encodingError();
        }
    }();
    const auto canvasWidth = static_cast<std::uint32_t>(width - 1);
    const auto canvasHeight = static_cast<std::uint32_t>(height - 1);
    const std::size_t anmfSize = kAnmfHeaderSize + image.bytes.size();
    const std::size_t riffSize = 4 + kChunkHeaderSize + kVp8xPayloadSize + kChunkHeaderSize +
                                 kAnimPayloadSize + kChunkHeaderSize + anmfSize;

    LittleEndianBytes out;
    out.fourCc("RIFF");
    out.u32(sizeOf(riffSize));
    out.fourCc("WEBP");

    out.fourCc("VP8X");
    out.u32(kVp8xPayloadSize);
    out.u8(static_cast<std::uint8_t>(kAnimationFlag | (image.hasAlpha ? kAlphaFlag : 0)));
    out.u24(0);
    out.u24(canvasWidth);
    out.u24(canvasHeight);

    out.fourCc("ANIM");
    out.u32(kAnimPayloadSize);
    out.append(kWhiteBackground);
    out.u16(kLoopForever);

    // The frame covers the canvas from its top-left corner.
    out.fourCc("ANMF");
    out.u32(sizeOf(anmfSize));
    out.u24(0);
    out.u24(0);
    out.u24(canvasWidth);
    out.u24(canvasHeight);
    out.u24(static_cast<std::uint32_t>(duration.count()));
    out.u8(kDoNotBlend);
    out.append(image.bytes);
    return out.take();
}
