/*
 * Plays an animated WebP file onto one canvas, a frame a call. The constructor checks the VP8X
 * header, counts the ANMF chunks and leaves next_ at the first of them; next() reads the chunk
 * there, decodes its image and paints it over what earlier frames left. The canvas therefore holds
 * the whole picture after a call that returns true, and frames have to be read in order: a second
 * pass takes a new object. Headers that fail a check raise encodingError().
 */
#include "webp/AnimationFrames.h"

#include "core/PixelRect.h"
#include "picture/PictureErrors.h"
#include "webp/AnimationBytes.h"
#include "webp/ImageChunks.h"
#include "webp/RiffLayout.h"
#include "webp/WebPErrors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <webp/decode.h>

namespace {

using RiffLayout::isFourCc;
using RiffLayout::kChunkHeaderSize;
using RiffLayout::kFileHeaderSize;
using RiffLayout::kFourCcSize;
using RiffLayout::u24At;
using RiffLayout::u32At;

// Within an ANMF chunk's payload: x / 2, y / 2, width - 1, height - 1 and the duration, 24 bits
// each, then the flags; the frame's image chunks follow.
constexpr std::size_t kAnmfHeaderSize = 16;
constexpr std::uint8_t kDoNotBlend = 0x02;
// A frame with this flag is refused, as next() has no step that clears its rectangle afterwards.
constexpr std::uint8_t kDispose = 0x01;
constexpr std::uint8_t kOpaque = 0xff;

} // namespace

AnimationFrames::AnimationFrames(const AnimationBytes &file) : file_(file)
{
    // VP8X: its flags, 24 reserved bits, then the canvas's width - 1 and height - 1.
    std::array<std::uint8_t, kChunkHeaderSize + 10> vp8x{};
    if (file.size() < kFileHeaderSize + vp8x.size()) {
        throw encodingError();
    }
    file.copy(kFileHeaderSize, vp8x);
    if (!isFourCc(std::span(vp8x).first(kFourCcSize), "VP8X")) {
        throw encodingError();
    }
    width_ = static_cast<int>(u24At(std::span(vp8x).subspan(kChunkHeaderSize + 4))) + 1;
    height_ = static_cast<int>(u24At(std::span(vp8x).subspan(kChunkHeaderSize + 7))) + 1;
    // Count the frames, walking the chunks once.
    std::uint64_t at = kFileHeaderSize;
    std::array<std::uint8_t, kChunkHeaderSize> header{};
    while (at + kChunkHeaderSize <= file.size()) {
        file.copy(at, header);
        if (isFourCc(std::span(header).first(kFourCcSize), "ANMF")) {
            ++count_;
            // 0 stands for not found yet: no chunk can start there, as the file header comes
            // first.
            if (next_ == 0) {
                next_ = at;
            }
        }
        // Held in 64 bits, so that a huge size cannot wrap the sum. RIFF pads odd payloads to an
        // even length: a size of 7 moves on by 8 + 7 + 1 = 16 bytes.
        const std::uint64_t size = u32At(std::span(header).subspan(kFourCcSize));
        at += kChunkHeaderSize + size + size % 2;
    }
    if (count_ == 0) {
        throw encodingError();
    }
    canvas_ = withMemoryMessage([this] {
        return std::vector<Pixel>(
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    });
}

bool AnimationFrames::next()
{
    std::array<std::uint8_t, kChunkHeaderSize + kAnmfHeaderSize> header{};
    while (next_ != 0 && next_ + header.size() <= file_.size()) {
        file_.copy(next_, header);
        const std::uint64_t size = u32At(std::span(header).subspan(kFourCcSize));
        const std::uint64_t chunk = next_;
        // Moves on before any check, so that the loop and the next call both start at the
        // following chunk.
        next_ += kChunkHeaderSize + size + size % 2;
        if (!isFourCc(std::span(header).first(kFourCcSize), "ANMF")) {
            continue;
        }
        // A smaller size would wrap below zero in the subtraction further down, and copy() needs
        // the whole range to lie in the file.
        if (size < kAnmfHeaderSize || chunk + kChunkHeaderSize + size > file_.size()) {
            throw encodingError();
        }
        const std::span<const std::uint8_t> fields = std::span(header).subspan(kChunkHeaderSize);
        // At most 16777215 * 2 = 33554430, which an int holds, as it does the sums checked below.
        const int x = static_cast<int>(u24At(fields)) * 2;
        const int y = static_cast<int>(u24At(fields.subspan(3))) * 2;
        const int width = static_cast<int>(u24At(fields.subspan(6))) + 1;
        const int height = static_cast<int>(u24At(fields.subspan(9))) + 1;
        duration_ = std::chrono::milliseconds(u24At(fields.subspan(12)));
        const std::uint8_t flags = fields[15];
        // Painting is not clipped, so the frame must fit: on a canvas 100 wide, x = 90 allows a
        // width of 10 but not 11.
        if (x + width > width_ || y + height > height_ || (flags & kDispose) != 0) {
            throw encodingError();
        }
        std::vector<std::uint8_t> chunks =
            withMemoryMessage([&] { return std::vector<std::uint8_t>(size - kAnmfHeaderSize); });
        file_.copy(chunk + header.size(), chunks);
        // The decoder takes whole WebP files, so the frame's chunks are wrapped as a still one.
        const std::vector<std::uint8_t> still =
            withMemoryMessage([&] { return stillFileOf(chunks, width, height); });
        int decodedWidth = 0;
        int decodedHeight = 0;
        // The last frame's image goes first, so that at most one is held.
        image_.reset();
        // Blue, green, red, alpha in memory: on a little-endian machine the 0xAARRGGBB word.
        image_ = std::unique_ptr<Pixel, void (*)(void *)>(
            reinterpret_cast<Pixel *>(
                WebPDecodeBGRA(still.data(), still.size(), &decodedWidth, &decodedHeight)),
            &WebPFree);
        // The loops below step by width and height, so an image of another size must stop here,
        // before the canvas is touched.
        if (!image_ || decodedWidth != width || decodedHeight != height) {
            image_.reset();
            throw encodingError();
        }
        const Pixel *pixels = image_.get();
        laid_ = PixelRect{x, y, width, height};
        const bool blend = (flags & kDoNotBlend) == 0;
        blended_ = blend;
        for (int row = 0; row < height; ++row) {
            const Pixel *from =
                pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
            Pixel *to = canvas_.data() + offsetOf(x, y + row, width_);
            for (int i = 0; i < width; ++i) {
                const Pixel pixel = from[i];
                const auto alpha = static_cast<std::uint8_t>(pixel >> 24);
                if (!blend || alpha == kOpaque) {
                    to[i] = pixel;
                } else if (alpha != 0) {
                    // Over the canvas, which is opaque (RFC 9649, section 2.7.1.1).
                    Pixel mixed = 0xff000000u;
                    // Each colour is weighted by alpha, and the 127 rounds to the nearest: 200 at
                    // alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
                    for (int shift = 0; shift < 24; shift += 8) {
                        const std::uint32_t over = (pixel >> shift) & 0xffu;
                        const std::uint32_t under = (to[i] >> shift) & 0xffu;
                        mixed |= ((over * alpha + under * (kOpaque - alpha) + 127) / kOpaque)
                                 << shift;
                    }
                    to[i] = mixed;
                }
            }
        }
        // A frame that replaced its rectangle set every pixel of it; its image is not needed.
        if (!blend) {
            image_.reset();
        }
        return true;
    }
    return false;
}
