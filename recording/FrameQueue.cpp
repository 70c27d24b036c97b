/*
 * Passes frame updates between two threads under one mutex, with one condition variable that wakes
 * either side. An update goes from push() through the deque to take(), whose next call also
 * reports that frame as finished, so the consumer calls take() in a loop and end() last. close()
 * lets the waiting updates drain, while cancel(), fillUp() and failAt() drop them and turn later
 * pushes into no-ops.
 */
#include "recording/FrameQueue.h"

#include <cassert>
#include <utility>

FrameQueue::FrameQueue(std::size_t maxBytes) : maxBytes_(maxBytes) {}

bool FrameQueue::push(FrameUpdate update)
{
    {
        const std::lock_guard lock(mutex_);
        assert(!closed_);
        if (stopped()) {
            return true;
        }
        // Measured before the move below, which may leave the update's vectors empty.
        const std::size_t bytes = update.byteSize();
        // With a limit of 100 bytes and 80 waiting, 30 more are refused.
        if (!waiting_.empty() && waitingBytes_ + bytes > maxBytes_) {
            return false;
        }
        waiting_.push_back(std::move(update));
        waitingBytes_ += bytes;
    }
    changed_.notify_all();
    return true;
}

std::optional<int> FrameQueue::oldestUnfinishedTick() const
{
    const std::lock_guard lock(mutex_);
    if (encodingTick_) {
        return encodingTick_;
    }
    if (!waiting_.empty()) {
        return waiting_.front().tick();
    }
    return std::nullopt;
}

std::size_t FrameQueue::unfinishedCount() const
{
    const std::lock_guard lock(mutex_);
    return waiting_.size() + (encodingTick_ ? 1 : 0);
}

void FrameQueue::close(int endTick)
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        // An end set by fillUp(40) holds: closing at 50 afterwards must not stretch the animation
        // over frames that were dropped.
        if (!stopped()) {
            endTick_ = endTick;
        }
    }
    changed_.notify_all();
}

void FrameQueue::cancel()
{
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        endTick_.reset();
        waiting_.clear();
        waitingBytes_ = 0;
    }
    changed_.notify_all();
}

std::size_t FrameQueue::waitForProgress(std::size_t unfinished, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    const auto left = [this] { return waiting_.size() + (encodingTick_ ? 1 : 0); };
    // The count is unsigned, so with unfinished at 0 just ended_ or the time limit ends the wait.
    changed_.wait_for(lock, limit, [&] { return ended_ || left() < unfinished; });
    return left();
}

bool FrameQueue::hasEnded() const
{
    const std::lock_guard lock(mutex_);
    return ended_;
}

std::exception_ptr FrameQueue::failure() const
{
    const std::lock_guard lock(mutex_);
    return failure_;
}

std::optional<int> FrameQueue::fullAt() const
{
    const std::lock_guard lock(mutex_);
    return fullAt_;
}

std::optional<int> FrameQueue::failedAt() const
{
    const std::lock_guard lock(mutex_);
    return failedAt_;
}

std::optional<FrameUpdate> FrameQueue::take()
{
    std::unique_lock lock(mutex_);
    // From here the previous frame no longer counts, which may satisfy waitForProgress(); hence
    // the notification before this thread goes to sleep itself.
    encodingTick_.reset();
    changed_.notify_all();
    changed_.wait(lock, [this] { return stopped() || closed_ || !waiting_.empty(); });
    // Closing alone doesn't end the loop: after three pushes and close(), three updates still come
    // out before nothing does.
    if (stopped() || waiting_.empty()) {
        return std::nullopt;
    }
    std::optional<FrameUpdate> next(std::move(waiting_.front()));
    waiting_.pop_front();
    // The moved update has the size push() added, so the sum is back at 0 once the deque is empty.
    waitingBytes_ -= next->byteSize();
    encodingTick_ = next->tick();
    return next;
}

void FrameQueue::fillUp(int tick)
{
    {
        const std::lock_guard lock(mutex_);
        fullAt_ = tick;
        endAt(tick);
    }
    changed_.notify_all();
}

void FrameQueue::failAt(int tick, std::exception_ptr failure)
{
    {
        const std::lock_guard lock(mutex_);
        failedAt_ = tick;
        failure_ = std::move(failure);
        endAt(tick);
    }
    changed_.notify_all();
}

void FrameQueue::endAt(int tick)
{
    // A cancelled recording makes no file, and the first frame is the file's start.
    if (cancelled_ || tick == 0) {
        endTick_.reset();
    } else {
        endTick_ = tick;
    }
    waiting_.clear();
    waitingBytes_ = 0;
}

std::optional<int> FrameQueue::endTick() const
{
    const std::lock_guard lock(mutex_);
    return endTick_;
}

void FrameQueue::end()
{
    {
        const std::lock_guard lock(mutex_);
        encodingTick_.reset();
        ended_ = true;
    }
    changed_.notify_all();
}
