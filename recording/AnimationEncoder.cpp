#include "recording/AnimationEncoder.h"

#include "core/BleedTick.h"
#include "recording/FrameUpdate.h"
#include "recording/RecordingState.h"
#include "recording/SparseFrame.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>
#include <webp/encode.h>
#include <webp/mux_types.h>

namespace {

// A frame in which at least a quarter of its rectangle changed, and which is not small, is encoded
// by libwebp's lossless encoder, which predicts each pixel from its neighbours and so stores a
// replaced picture in far fewer bytes; its work follows the rectangle's area, which here is no
// more than four times the pixels that changed. Every other frame is a SparseFrame.
constexpr std::size_t kDenseShare = 4;
constexpr std::size_t kSmallestDenseArea = 64 * 64;

// Dense frames, and a first frame that is small without loss: libwebp's fastest lossless effort.
constexpr int kLosslessMethod = 0;
constexpr float kLosslessEffort = 0;
// A first frame that would be large without loss: good quality, at libwebp's default method.
constexpr int kLossyMethod = 4;
constexpr float kLossyQuality = 80;
// Without loss a drawing takes well under a bit a pixel and a photo several; lossy at good quality
// a photo takes one or two. The first frame stays lossless up to two.
constexpr std::size_t kLosslessBitsPerPixel = 2;

enum class Compression
{
    Lossless,
    Lossy,
};

WebPConfig configOf(Compression compression)
{
    WebPConfig config;
    if (WebPConfigInit(&config) == 0) {
        throw encodingError();
    }
    const bool lossless = compression == Compression::Lossless;
    config.lossless = lossless ? 1 : 0;
    config.method = lossless ? kLosslessMethod : kLossyMethod;
    config.quality = lossless ? kLosslessEffort : kLossyQuality;
    return config;
}

// The memory libwebp writes a file into, freed with it.
class EncodedStill
{
public:
    EncodedStill() { WebPMemoryWriterInit(&writer_); }
    ~EncodedStill() { WebPMemoryWriterClear(&writer_); }
    EncodedStill(const EncodedStill &) = delete;
    EncodedStill &operator=(const EncodedStill &) = delete;

    WebPMemoryWriter *writer() { return &writer_; }
    std::span<const std::uint8_t> bytes() const { return {writer_.mem, writer_.size}; }

private:
    WebPMemoryWriter writer_;
};

// pixels, width x height of them, as a still WebP file. libwebp takes them writable but only reads
// them: Pixel is 0xAARRGGBB, which is libwebp's ARGB.
void encodeStill(std::span<Pixel> pixels, int width, int height, Compression compression,
                 EncodedStill &still)
{
    const WebPConfig config = configOf(compression);
    WebPPicture picture;
    if (WebPPictureInit(&picture) == 0) {
        throw encodingError();
    }
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    picture.argb = pixels.data();
    picture.argb_stride = width;
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = still.writer();
    const int encoded = WebPEncode(&config, &picture);
    const WebPEncodingError error = picture.error_code;
    // The pixels stay the caller's, but libwebp may have made memory of its own for the picture
    // (the colour planes of a lossy encoding).
    WebPPictureFree(&picture);
    if (encoded == 0) {
        if (error == VP8_ENC_ERROR_OUT_OF_MEMORY ||
            error == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) {
            throw std::bad_alloc();
        }
        throw encodingError();
    }
}

ImageChunks firstFrameOf(std::span<Pixel> picture, int width, int height)
{
    {
        EncodedStill lossless;
        encodeStill(picture, width, height, Compression::Lossless, lossless);
        if (lossless.bytes().size() * 8 <= kLosslessBitsPerPixel * picture.size()) {
            return imageChunksOf(lossless.bytes());
        }
    }
    EncodedStill lossy;
    encodeStill(picture, width, height, Compression::Lossy, lossy);
    return imageChunksOf(lossy.bytes());
}

std::size_t offsetOf(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

std::size_t areaOf(const TileRect &rect)
{
    return static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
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

AnimationEncoder::AnimationEncoder(std::vector<Pixel> picture, int width, int height,
                                   std::uint64_t maxBytes)
    : width_(width), height_(height), canvas_(std::move(picture)), file_(width, height)
{
    checkSize(width, height);
    assert(canvas_.size() == offsetOf(0, height, width));
    file_.addFrame({0, 0, width, height}, AnimationBytes::Blending::Replace,
                   firstFrameOf(canvas_, width, height));
    maxBytes_ = file_.size() + maxBytes;
}

AnimationEncoder::Added AnimationEncoder::add(const FrameUpdate &update)
{
    assert(update.tick() > lastTick_);
    const std::optional<Change> change = changeOf(update);
    if (!change) {
        return Added::Nothing;
    }
    const ImageChunks frame = encodeChange(update, *change);
    if (file_.size() + AnimationBytes::frameSize(frame) > maxBytes_) {
        return Added::NoRoom;
    }
    file_.setLastDuration((update.tick() - lastTick_) * kBleedTick);
    file_.addFrame(change->rect, AnimationBytes::Blending::AlphaBlend, frame);
    lastTick_ = update.tick();
    return Added::Frame;
}

AnimationBytes AnimationEncoder::finish(int endTick)
{
    assert(endTick > lastTick_);
    file_.setLastDuration((endTick - lastTick_) * kBleedTick);
    return std::move(file_);
}

std::optional<AnimationEncoder::Change> AnimationEncoder::changeOf(const FrameUpdate &update) const
{
    int left = width_;
    int top = height_;
    int right = -1;
    int bottom = -1;
    std::size_t pixels = 0;
    update.forEachRow([&](int x, int y, std::span<const Pixel> row) {
        const Pixel *was = canvas_.data() + offsetOf(x, y, width_);
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i] != was[i]) {
                const int at = x + static_cast<int>(i);
                left = std::min(left, at);
                right = std::max(right, at);
                top = std::min(top, y);
                bottom = y;
                ++pixels;
            }
        }
    });
    if (pixels == 0) {
        return std::nullopt;
    }
    // A frame's offsets are stored halved (RFC 9649, section 2.7.1.1).
    left -= left % 2;
    top -= top % 2;
    return Change{{left, top, right + 1 - left, bottom + 1 - top}, pixels};
}

ImageChunks AnimationEncoder::encodeChange(const FrameUpdate &update, const Change &change)
{
    const TileRect &rect = change.rect;
    const std::size_t area = areaOf(rect);
    // Calls take(offset in the frame, pixel) for each pixel that changed, and paints it on the
    // canvas.
    const auto forEachChanged = [&](auto &&take) {
        update.forEachRow([&](int x, int y, std::span<const Pixel> row) {
            Pixel *was = canvas_.data() + offsetOf(x, y, width_);
            const std::size_t rowStart = offsetOf(x - rect.x, y - rect.y, rect.width);
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (row[i] != was[i]) {
                    was[i] = row[i];
                    take(rowStart + i, row[i]);
                }
            }
        });
    };
    if (change.pixels * kDenseShare >= area && area >= kSmallestDenseArea) {
        // Transparent where nothing changed.
        std::vector<Pixel> pixels(area, 0);
        forEachChanged([&pixels](std::size_t at, Pixel pixel) { pixels[at] = pixel; });
        EncodedStill still;
        encodeStill(pixels, rect.width, rect.height, Compression::Lossless, still);
        return imageChunksOf(still.bytes());
    }
    SparseFrame frame(rect.width, rect.height);
    forEachChanged([&frame](std::size_t at, Pixel pixel) { frame.set(at, pixel); });
    return losslessChunk(frame.encode(), frame.setCount() < area);
}
