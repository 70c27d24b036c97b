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

DecodedAnimation decodeAnimation(const std::vector<std::uint8_t> &bytes)
{
    DecodedAnimation animation;
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) {
        ADD_FAILURE() << "libwebp's decoder options do not match its headers";
        return animation;
    }
    // Blue, green, red, alpha in memory: on a little-endian machine the 0xAARRGGBB word of a Pixel.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    if (!decoder) {
        ADD_FAILURE() << "the file does not decode as WebP";
        return animation;
    }
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder.get(), &info) == 0) {
        ADD_FAILURE() << "the file has no animation information";
        return animation;
    }
    animation.width = static_cast<int>(info.canvas_width);
    animation.height = static_cast<int>(info.canvas_height);
    const std::uint32_t features =
        WebPDemuxGetI(WebPAnimDecoderGetDemuxer(decoder.get()), WEBP_FF_FORMAT_FLAGS);
    animation.isAnimation = (features & ANIMATION_FLAG) != 0;
    const std::size_t count = std::size_t{info.canvas_width} * info.canvas_height;
    int shownUntil = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder.get()) != 0) {
        std::uint8_t *canvas = nullptr;
        int timestamp = 0;
        if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) {
            ADD_FAILURE() << "frame " << animation.frames.size() << " does not decode";
            return animation;
        }
        DecodedFrame frame;
        frame.pixels.resize(count);
        std::memcpy(frame.pixels.data(), canvas, count * sizeof(Pixel));
        // The decoder gives each frame the time at which it ends.
        frame.duration = std::chrono::milliseconds(timestamp - shownUntil);
        shownUntil = timestamp;
        animation.frames.push_back(std::move(frame));
    }
    return animation;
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
