#include "DecodedAnimation.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <webp/demux.h>
#include <webp/mux_types.h>

namespace {

struct DecoderDeleter
{
    void operator()(WebPAnimDecoder *decoder) const { WebPAnimDecoderDelete(decoder); }
};

} // namespace

std::chrono::milliseconds DecodedAnimation::length() const
{
    std::chrono::milliseconds total{0};
    for (const DecodedFrame &frame : frames) {
        total += frame.duration;
    }
    return total;
}

namespace {

// The offset basis and prime of 64-bit FNV-1a (Fowler, Noll and Vo).
constexpr std::uint64_t kFnvOffset = 14695981039346656037u;
constexpr std::uint64_t kFnvPrime = 1099511628211u;
constexpr int kFoldShift = 32;

// Calls take(canvas, end) for each frame that libwebp's animation decoder composes: the bytes of
// the whole canvas, and the time at which the frame ends. Fills info with the
// animation's size and whether it is one. Fails the test when the bytes do not decode.
template <typename Take>
void decodeFrames(const std::vector<std::uint8_t> &bytes, DecodedAnimation &info, Take &&take)
{
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) {
        ADD_FAILURE() << "libwebp's decoder options do not match its headers";
        return;
    }
    // Blue, green, red, alpha in memory: on a little-endian machine the 0xAARRGGBB word of a Pixel.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    if (!decoder) {
        ADD_FAILURE() << "the file does not decode as WebP";
        return;
    }
    WebPAnimInfo animation;
    if (WebPAnimDecoderGetInfo(decoder.get(), &animation) == 0) {
        ADD_FAILURE() << "the file has no animation information";
        return;
    }
    info.width = static_cast<int>(animation.canvas_width);
    info.height = static_cast<int>(animation.canvas_height);
    const std::uint32_t features =
        WebPDemuxGetI(WebPAnimDecoderGetDemuxer(decoder.get()), WEBP_FF_FORMAT_FLAGS);
    info.isAnimation = (features & ANIMATION_FLAG) != 0;
    const std::size_t count = std::size_t{animation.canvas_width} * animation.canvas_height;
    int frame = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder.get()) != 0) {
        std::uint8_t *canvas = nullptr;
        int timestamp = 0;
        if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) {
            ADD_FAILURE() << "frame " << frame << " does not decode";
            return;
        }
        take(std::span<const std::uint8_t>(canvas, count * sizeof(Pixel)),
             std::chrono::milliseconds(timestamp));
        ++frame;
    }
}

} // namespace

DecodedAnimation decodeAnimation(const std::vector<std::uint8_t> &bytes)
{
    DecodedAnimation animation;
    std::chrono::milliseconds shownUntil{0};
    decodeFrames(bytes, animation,
                 [&](std::span<const std::uint8_t> canvas, std::chrono::milliseconds end) {
                     DecodedFrame frame;
                     frame.pixels.resize(canvas.size() / sizeof(Pixel));
                     std::memcpy(frame.pixels.data(), canvas.data(), canvas.size());
                     // The decoder gives each frame the time at which it ends.
                     frame.duration = end - shownUntil;
                     shownUntil = end;
                     animation.frames.push_back(std::move(frame));
                 });
    return animation;
}

std::uint64_t digestOf(std::span<const std::byte> bytes)
{
    // FNV-1a over words of eight bytes rather than over bytes, with the high half folded into the
    // low one after each word: a canvas of a 4K screen is digested eight times as fast, which the
    // tests' unoptimised build needs.
    std::uint64_t digest = kFnvOffset;
    const std::byte *at = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= sizeof(std::uint64_t); left -= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        at += sizeof word;
        digest = (digest ^ word) * kFnvPrime;
        digest ^= digest >> kFoldShift;
    }
    for (; left > 0; --left) {
        digest = (digest ^ std::to_integer<std::uint64_t>(*at++)) * kFnvPrime;
    }
    return digest;
}

std::vector<FrameDigest> decodeDigests(const std::vector<std::uint8_t> &bytes)
{
    DecodedAnimation info;
    std::vector<FrameDigest> frames;
    std::chrono::milliseconds shownUntil{0};
    decodeFrames(bytes, info,
                 [&](std::span<const std::uint8_t> canvas, std::chrono::milliseconds end) {
                     frames.push_back({digestOf(std::as_bytes(canvas)), end - shownUntil});
                     shownUntil = end;
                 });
    return frames;
}

DecodedAnimation decodeAnimation(const AnimationBytes &file)
{
    return decodeAnimation(bytesOf(file));
}

std::vector<std::uint8_t> bytesOf(const AnimationBytes &file)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(file.size());
    for (const std::vector<std::uint8_t> &block : file.blocks()) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}
