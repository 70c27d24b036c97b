#include "recording/AnimationEncoder.h"

#include "recording/OneFrameAnimation.h"
#include "recording/RecordingState.h"

#include <cassert>
#include <climits>
#include <new>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

// Every frame after the first, and a first frame that is small without loss: libwebp's fastest
// lossless effort. A tick's frame holds the drips that moved, sparse over a mostly unchanged (so
// transparent) rectangle that can span the picture; the next effort up makes such frames a quarter
// smaller at twice the time.
constexpr int kLosslessMethod = 0;
constexpr float kLosslessEffort = 0;
// A first frame that would be large without loss: good quality, at libwebp's default method.
constexpr int kLossyMethod = 4;
constexpr float kLossyQuality = 80;
// Without loss a drawing takes well under a bit a pixel and a photo several; lossy at good quality
// a photo takes one or two. The first frame stays lossless up to two.
constexpr std::size_t kLosslessBitsPerPixel = 2;

// The animation's background colour: opaque white, as the picture's new pixels are. A player may
// fill the canvas with it where no frame has painted.
constexpr std::uint32_t kWhiteBackground = 0xffffffffu;

// The bytes libwebp writes into memory it allocated, freed with it.
struct EncodedBytes
{
    EncodedBytes() { WebPDataInit(&data); }
    ~EncodedBytes() { WebPDataClear(&data); }
    EncodedBytes(const EncodedBytes &) = delete;
    EncodedBytes &operator=(const EncodedBytes &) = delete;

    std::span<const std::uint8_t> bytes() const { return {data.bytes, data.size}; }

    WebPData data;
};

WebPConfig configOf(bool lossless)
{
    WebPConfig config;
    if (WebPConfigInit(&config) == 0) {
        throw encodingError();
    }
    config.lossless = lossless ? 1 : 0;
    config.method = lossless ? kLosslessMethod : kLossyMethod;
    config.quality = lossless ? kLosslessEffort : kLossyQuality;
    return config;
}

// A view of canvas as libwebp's picture; it owns no memory, so it needs no freeing.
WebPPicture pictureOf(std::span<Pixel> canvas, int width, int height)
{
    WebPPicture picture;
    if (WebPPictureInit(&picture) == 0) {
        throw encodingError();
    }
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    // Pixel is 0xffRRGGBB, which is libwebp's ARGB.
    picture.argb = canvas.data();
    picture.argb_stride = width;
    return picture;
}

void throwEncodingFailure(const WebPPicture &picture)
{
    if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
        picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) {
        throw std::bad_alloc();
    }
    throw encodingError();
}

// Whether the canvas is small without loss, found by encoding it so once on its own.
bool isSmallLossless(std::span<Pixel> canvas, int width, int height)
{
    const WebPConfig config = configOf(true);
    WebPPicture picture = pictureOf(canvas, width, height);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const int encoded = WebPEncode(&config, &picture);
    const std::size_t size = writer.size;
    WebPMemoryWriterClear(&writer);
    if (encoded == 0) {
        throwEncodingFailure(picture);
    }
    return size * 8 <= kLosslessBitsPerPixel * canvas.size();
}

int millisecondsOf(std::chrono::milliseconds time)
{
    assert(time.count() >= 0 && time.count() <= INT_MAX);
    return static_cast<int>(time.count());
}

} // namespace

void AnimationEncoder::checkSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        throw cannotRecordEmptyError();
    }
    if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
        throw recordingTooLongSideError(WEBP_MAX_DIMENSION);
    }
}

void AnimationEncoder::Deleter::operator()(WebPAnimEncoder *encoder) const
{
    WebPAnimEncoderDelete(encoder);
}

AnimationEncoder::AnimationEncoder(int width, int height) : width_(width), height_(height)
{
    checkSize(width, height);
    WebPAnimEncoderOptions options;
    if (WebPAnimEncoderOptionsInit(&options) == 0) {
        throw encodingError();
    }
    options.anim_params.bgcolor = kWhiteBackground;
    options.anim_params.loop_count = 0;
    // No key frames: a key frame stores the whole canvas again, a photo's without loss at that,
    // only so that a player can seek. A kmax of 0 means no key frames to some versions of libwebp
    // and nothing but key frames to others; a distance longer than any recording means none to
    // all of them.
    options.kmax = INT_MAX;
    options.kmin = INT_MAX - 1;
    options.allow_mixed = 0;
    options.minimize_size = 0;
    encoder_.reset(WebPAnimEncoderNew(width, height, &options));
    if (!encoder_) {
        throw std::bad_alloc();
    }
}

AnimationEncoder::~AnimationEncoder() = default;

void AnimationEncoder::add(std::span<Pixel> canvas, std::chrono::milliseconds timestamp)
{
    assert(canvas.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    const bool lossless = firstTimestamp_ || isSmallLossless(canvas, width_, height_);
    const WebPConfig config = configOf(lossless);
    WebPPicture picture = pictureOf(canvas, width_, height_);
    if (WebPAnimEncoderAdd(encoder_.get(), &picture, millisecondsOf(timestamp), &config) == 0) {
        throwEncodingFailure(picture);
    }
    if (!firstTimestamp_) {
        firstTimestamp_ = timestamp;
    }
}

std::vector<std::uint8_t> AnimationEncoder::finish(std::chrono::milliseconds end)
{
    assert(firstTimestamp_);
    if (WebPAnimEncoderAdd(encoder_.get(), nullptr, millisecondsOf(end), nullptr) == 0) {
        throw encodingError();
    }
    EncodedBytes assembled;
    if (WebPAnimEncoderAssemble(encoder_.get(), &assembled.data) == 0) {
        throw encodingError();
    }
    // An animation of one frame comes out as a still picture, which has no duration.
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(assembled.data.bytes, assembled.data.size, &features) != VP8_STATUS_OK) {
        throw encodingError();
    }
    if (features.has_animation == 0) {
        return oneFrameAnimation(assembled.bytes(), width_, height_, end - *firstTimestamp_);
    }
    const std::span<const std::uint8_t> file = assembled.bytes();
    return {file.begin(), file.end()};
}
