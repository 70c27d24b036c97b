#include "recording/BleedRecording.h"

#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "recording/AnimationEncoder.h"
#include "webp/WebPErrors.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>

namespace {

// While finishing waits for the encoder, it reports progress at least this often, so that the
// window goes on answering.
constexpr std::chrono::milliseconds kProgressInterval{50};

// The first frame's pixels, once the picture's size is known to fit an animation. The encoder's
// own memory, several times as much, is taken on the encoding thread: the first touch of fresh
// memory takes tens of milliseconds for a large picture.
std::vector<Pixel> firstFrameOf(const Picture &picture)
{
    AnimationEncoder::checkSize(picture.width(), picture.height());
    const std::size_t count =
        static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    return withMemoryMessage(
        [&] { return std::vector<Pixel>(picture.bits(), picture.bits() + count); });
}

} // namespace

BleedRecording::BleedRecording(Picture &picture, RecordingSettings settings)
    : settings_(std::move(settings)), target_(picture), width_(picture.width()),
      height_(picture.height()), maxFileBytes_(settings_.maxFileBytes.value_or(recordingFileLimit(
                                     width_, height_, settings_.maxQueuedBytes))),
      canvas_(firstFrameOf(picture)), queue_(settings_.maxQueuedBytes)
{
    encoder_ = std::thread([this] { encode(); });
}

BleedRecording::~BleedRecording()
{
    if (encoder_.joinable()) {
        queue_.cancel();
        encoder_.join();
    }
}

void BleedRecording::setPicture(Picture &picture)
{
    target_.setPicture(picture);
}

RecordingState BleedRecording::tick()
{
    assert(!finished_);
    if (state_ != RecordingState::Recording) {
        return state_;
    }
    const int tick = ++ticks_;
    if (const std::optional<int> failed = queue_.failedAt()) {
        return stop(RecordingState::Failed, std::max(*failed, 1));
    }
    if (const std::optional<int> full = queue_.fullAt()) {
        return stop(RecordingState::StoppedTooLarge, *full);
    }
    const Picture &picture = target_.picture();
    if (picture.width() != width_ || picture.height() != height_) {
        return stop(RecordingState::StoppedPictureResized, tick);
    }
    if (tick >= settings_.maxTicks) {
        return stop(RecordingState::StoppedTooLong, tick);
    }
    // The first frame, the whole picture, takes long on a large one (seconds at 8000 x 8000),
    // while the frames of changed pixels after it are quick: the encoder is behind only by the
    // ticks since the first frame was done, its frame 0.
    const std::optional<int> oldest = queue_.oldestUnfinishedTick();
    if (!firstFrameDoneAt_ && oldest != 0) {
        firstFrameDoneAt_ = tick;
    }
    if (firstFrameDoneAt_ && oldest &&
        tick - std::max(*oldest, *firstFrameDoneAt_) > settings_.maxLagTicks) {
        return stop(RecordingState::StoppedEncoderBehind, tick);
    }
    ChangedTiles &tiles = target_.changedTiles();
    if (tiles.isEmpty()) {
        return state_;
    }
    try {
        if (!queue_.push(
                withMemoryMessage([&] { return FrameUpdate(tick, picture, tiles.take()); }))) {
            return stop(RecordingState::StoppedEncoderBehind, tick);
        }
    } catch (const PictureError &error) {
        // What was recorded before this tick is kept.
        failure_ = error;
        return stop(RecordingState::Failed, tick);
    }
    return state_;
}

std::chrono::milliseconds BleedRecording::length() const
{
    // While recording, the picture of the last tick is shown until the next one.
    return (state_ == RecordingState::Recording ? ticks_ + 1 : endTick_) * kBleedTick;
}

RecordingState BleedRecording::stop(RecordingState state, int endTick)
{
    // The stopping tick's own changes are left out: the frame before is shown until it.
    state_ = state;
    endTick_ = endTick;
    queue_.close(endTick);
    return state_;
}

AnimationBytes BleedRecording::finish(const std::function<void(double done)> &progress)
{
    assert(!finished_);
    finished_ = true;
    if (state_ == RecordingState::Recording) {
        endTick_ = ticks_ + 1;
        queue_.close(endTick_);
    }
    const auto report = [&progress](double done) {
        if (progress) {
            progress(done);
        }
    };
    // The steps to wait for: the frames still to encode, then putting the file together.
    std::size_t unfinished = queue_.unfinishedCount();
    const double steps = static_cast<double>(unfinished + 1);
    report(0);
    while (!queue_.hasEnded()) {
        unfinished = queue_.waitForProgress(unfinished, kProgressInterval);
        report((steps - 1 - static_cast<double>(unfinished)) / steps);
    }
    encoder_.join();
    if (!file_) {
        // The first frame failed: nothing was recorded.
        throw failure().value_or(encodingError());
    }
    // The file may have filled up, or a frame failed, while the last frames were encoded.
    if (const std::optional<int> full = queue_.fullAt(); full && *full < endTick_) {
        state_ = RecordingState::StoppedTooLarge;
        endTick_ = *full;
    }
    if (const std::optional<int> failed = queue_.failedAt(); failed && *failed < endTick_) {
        state_ = RecordingState::Failed;
        endTick_ = *failed;
    }
    report(1);
    return std::move(*file_);
}

std::optional<PictureError> BleedRecording::failure() const
{
    if (failure_) {
        return failure_;
    }
    if (const std::exception_ptr failure = queue_.failure()) {
        try {
            std::rethrow_exception(failure);
        } catch (const PictureError &error) {
            return error;
        }
    }
    return std::nullopt;
}

void BleedRecording::encode()
{
    // Runs one frame's work; a failure ends the animation before the frame of tick, keeping every
    // frame before it. A frame that fails leaves the file as it was: complete up to the frame
    // before.
    const auto frame = [this](int tick, auto &&work) {
        try {
            withMemoryMessage([&] {
                if (settings_.beforeEachFrame) {
                    settings_.beforeEachFrame();
                }
                work();
            });
            return true;
        } catch (const PictureError &) {
            queue_.failAt(tick, std::current_exception());
        } catch (...) {
            queue_.failAt(tick, std::make_exception_ptr(encodingError()));
        }
        return false;
    };
    std::optional<AnimationEncoder> animation;
    if (frame(0, [&] { animation.emplace(std::move(canvas_), width_, height_, maxFileBytes_); })) {
        while (std::optional<FrameUpdate> update = queue_.take()) {
            frame(update->tick(), [&] {
                if (animation->add(*update) == AnimationEncoder::Added::NoRoom) {
                    queue_.fillUp(update->tick());
                }
            });
        }
        if (const std::optional<int> end = queue_.endTick()) {
            file_ = animation->finish(*end);
        }
    }
    // The encoder and its copy of the picture are gone by now: a recording that stopped by itself
    // may wait a while for the window to finish it.
    animation.reset();
    queue_.end();
}
