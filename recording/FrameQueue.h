#pragma once

#include "recording/FrameUpdate.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

// The one way between the user-interface thread and a recording's encoding thread. The ticks'
// updates go to the encoder; how far it got, and how it ended, come back. Everything in it is
// guarded by one mutex, and nothing else is shared between the two threads.
//
// Its memory is bounded: the updates waiting hold at most the limit given, or a single update of
// any size when nothing else waits, so that a whole picture always goes through.
class FrameQueue
{
public:
    // The encoder starts out on the first frame, the picture as it was at tick 0.
    explicit FrameQueue(std::size_t maxBytes);

    // The user-interface thread's side.

    // Queues an update for the encoder. False, leaving it out, when it would take the waiting
    // updates beyond the limit. Once the encoder is cancelled or the file full, updates are left
    // out without a word.
    bool push(FrameUpdate update);
    // The tick of the oldest frame the encoder has not finished; nothing when it has finished every
    // frame it was given.
    std::optional<int> oldestUnfinishedTick() const;
    // How many frames wait or are being encoded.
    std::size_t unfinishedCount() const;
    // No more updates: the encoder encodes those waiting and ends the animation at endTick.
    void close(int endTick);
    // The encoder drops the waiting updates and stops after the frame it is on, making no file.
    void cancel();
    // Waits until fewer than unfinished frames are left, or the encoder has ended, or for at most
    // limit; returns how many are left.
    std::size_t waitForProgress(std::size_t unfinished, std::chrono::milliseconds limit);
    bool hasEnded() const;
    // What made the encoder fail, or null.
    std::exception_ptr failure() const;
    // The tick from which the file had no room for more frames; nothing while it has.
    std::optional<int> fullAt() const;
    // The tick whose frame the encoder failed on; nothing while it has not failed.
    std::optional<int> failedAt() const;

    // The encoding thread's side.

    // Counts the frame the encoder was on as finished, and waits for the next update. Nothing once
    // the queue is closed and every update taken, or cancelled, or the file full.
    std::optional<FrameUpdate> take();
    // The file has no room for the frame of tick: the animation ends there, the waiting updates
    // are dropped and later ones are left out.
    void fillUp(int tick);
    // The frame of tick failed: the animation ends there, with the frames before it, as when the
    // file is full. Tick 0 is the first frame, without which there is no file.
    void failAt(int tick, std::exception_ptr failure);
    // The tick at which the animation ends; nothing when it is to end without a file.
    std::optional<int> endTick() const;
    // The encoder has ended and touches nothing more of the recording.
    void end();

private:
    // No frame is taken any more. Called under the lock.
    bool stopped() const { return cancelled_ || fullAt_ || failedAt_; }
    // The animation ends at tick, without the waiting updates. Called under the lock.
    void endAt(int tick);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FrameUpdate> waiting_;
    std::size_t waitingBytes_ = 0;
    std::size_t maxBytes_;
    std::optional<int> encodingTick_ = 0; // the frame being encoded
    std::optional<int> endTick_;
    std::optional<int> fullAt_;
    std::optional<int> failedAt_;
    bool closed_ = false;
    bool cancelled_ = false;
    bool ended_ = false;
    std::exception_ptr failure_;
};
