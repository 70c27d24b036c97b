#pragma once

#include "core/BleedTick.h"
#include "picture/PictureErrors.h"
#include "recording/FrameQueue.h"
#include "recording/RecordingLimits.h"
#include "recording/RecordingState.h"
#include "recording/RecordingTarget.h"
#include "webp/AnimationBytes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

class Picture;

// How long, how large and how far behind a recording may go.
struct RecordingSettings
{
    // The longest recording, in ticks.
    int maxTicks = static_cast<int>(kLongestRecording / kBleedTick);
    // The most the file may take beyond its first frame, in bytes; by default recordingFileLimit()
    // of the memory available when the recording starts.
    std::optional<std::uint64_t> maxFileBytes;
    // How many ticks the encoder may fall behind the bleeding, once it has encoded the first frame:
    // three seconds.
    int maxLagTicks = 30;
    // The most the updates waiting for the encoder may hold. A drip a tick over the width of a
    // large picture takes about a megabyte.
    std::size_t maxQueuedBytes = std::size_t{64} << 20;
    // Runs on the encoding thread before each frame is encoded. Tests hold the encoder back with
    // it.
    std::function<void()> beforeEachFrame;
};

// A recording of the bleeding as an animated WebP file: the picture as it was at the start, then a
// frame of kBleedTick for each tick, so that the file plays at the program's own pace. A tick that
// changes nothing lengthens the frame before it; what was cut between two ticks shows in the
// second one's frame.
//
// Everything here is called on the user-interface thread. The encoding runs on a thread of its
// own, which gets copies of the changed pixels through one bounded queue and touches nothing else,
// so that it never slows the bleeding. When it falls behind by more than the settings allow, when
// the recording reaches its longest length or its file its byte limit, or when the picture changes
// its size, the recording stops by itself; nothing it took up to then is lost.
//
// While recording, the window paints the picture through pictureTarget() and calls tick() after
// every tick of the engine, also while nothing drips: the ticks are the recording's clock.
class BleedRecording
{
public:
    // Starts recording picture as it is now, the first frame. The picture stays the window's; it
    // must outlive the recording or be replaced through setPicture(). Throws PictureError: for an
    // empty picture, one with a side longer than a WebP animation holds, and when there is not
    // enough memory.
    explicit BleedRecording(Picture &picture, RecordingSettings settings = {});
    // Stops the encoding thread without encoding the frames still waiting, and frees everything.
    // Waits for the frame being encoded, which is a good part of a second for the first frame of
    // a large photo.
    ~BleedRecording();
    BleedRecording(const BleedRecording &) = delete;
    BleedRecording &operator=(const BleedRecording &) = delete;

    // The target the engine paints the picture through while recording: it paints on the picture
    // and notes which part changed. Valid as long as the recording.
    PaintTarget &pictureTarget() { return target_; }
    // The window replaced its picture (New, Open), or changed it other than through
    // pictureTarget(): the target paints on picture from now on, and the next tick records all of
    // it. A picture of another size stops the recording at the next tick.
    void setPicture(Picture &picture);

    // One tick of the bleeding has been painted: hands what changed since the tick before to the
    // encoder and returns the state. Once the state is no longer Recording, ticks do nothing.
    RecordingState tick();
    RecordingState state() const { return state_; }
    // The length of the animation so far.
    std::chrono::milliseconds length() const;
    // The most the file may take beyond its first frame, in bytes.
    std::uint64_t maxFileBytes() const { return maxFileBytes_; }

    // Why the recording failed, once its state is Failed: no memory for a frame, or the encoder
    // refused one.
    std::optional<PictureError> failure() const;

    // Ends the recording, waits until every frame is encoded and hands over the file. While
    // waiting, progress (when given) is called on this thread with the part done, from 0 to 1, at
    // least every 50 ms. Called once; nothing is recorded afterwards. A file that reached its byte
    // limit meanwhile leaves the state StoppedTooLarge, and a frame that failed meanwhile leaves
    // it Failed; the length is then the file's, which holds every frame before. Throws
    // PictureError when the first frame failed, and with it the whole recording.
    AnimationBytes finish(const std::function<void(double done)> &progress = {});

private:
    RecordingState stop(RecordingState state, int endTick);
    // The encoding thread's work.
    void encode();

    const RecordingSettings settings_;
    RecordingTarget target_;
    const int width_;
    const int height_;
    const std::uint64_t maxFileBytes_;
    // The picture at the start, which the encoding thread takes as its own.
    std::vector<Pixel> canvas_;

    // Why the recording failed on this thread: no memory for a tick's update.
    std::optional<PictureError> failure_;
    // The first tick that found the first frame encoded.
    std::optional<int> firstFrameDoneAt_;
    int ticks_ = 0;
    int endTick_ = 0;
    RecordingState state_ = RecordingState::Recording;
    bool finished_ = false;
    FrameQueue queue_;
    std::optional<AnimationBytes> file_; // written by the encoding thread before it ends
    std::thread encoder_;
};
