#include "recording/AnimationEncoder.h"

#include "core/BleedTick.h"
#include "recording/FrameUpdate.h"
#include "recording/RecordingState.h"
#include "webp/SparseFrame.h"
#include "webp/StillEncoding.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <webp/encode.h>

namespace {

// A frame in which at least a quarter of its rectangle changed, and which is not small, is encoded
// by libwebp's lossless encoder, which predicts each pixel from its neighbours and so stores a
// replaced picture in far fewer bytes; its work follows the rectangle's area, which here is no
// more than four times the pixels that changed. Every other frame is a SparseFrame.
constexpr std::size_t kDenseShare = 4;
constexpr std::size_t kSmallestDenseArea = 64 * 64;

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
                   encodeFirstFrame(canvas_, width, height));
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
    const PixelRect &rect = change.rect;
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
        return encodeLossless(pixels, rect.width, rect.height);
    }
    SparseFrame frame(rect.width, rect.height);
    forEachChanged([&frame](std::size_t at, Pixel pixel) { frame.set(at, pixel); });
    return losslessChunk(frame.encode(), frame.setCount() < area);
}
