#include "recording/FrameQueue.h"

#include <cassert>
#include <utility>

FrameQueue::FrameQueue(std::size_t maxBytes) : maxBytes_(maxBytes) {}

bool FrameQueue::push(FrameUpdate update)
{
    {
        const std::lock_guard lock(mutex_);
        assert(!closed_);
        if (cancelled_ || fullAt_) {
            return true;
        }
        const std::size_t bytes = update.byteSize();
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
        if (!cancelled_ && !fullAt_) {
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

std::size_t FrameQueue::waitForProgress(std::size_t unfinished)
{
    std::unique_lock lock(mutex_);
    const auto left = [this] { return waiting_.size() + (encodingTick_ ? 1 : 0); };
    changed_.wait(lock, [&] { return ended_ || left() < unfinished; });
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

void FrameQueue::fail(std::exception_ptr failure)
{
    {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = std::move(failure);
        }
    }
    cancel();
}

std::optional<int> FrameQueue::fullAt() const
{
    const std::lock_guard lock(mutex_);
    return fullAt_;
}

std::optional<FrameUpdate> FrameQueue::take()
{
    std::unique_lock lock(mutex_);
    encodingTick_.reset();
    changed_.notify_all();
    changed_.wait(lock, [this] { return cancelled_ || closed_ || fullAt_ || !waiting_.empty(); });
    if (cancelled_ || fullAt_ || waiting_.empty()) {
        return std::nullopt;
    }
    std::optional<FrameUpdate> next(std::move(waiting_.front()));
    waiting_.pop_front();
    waitingBytes_ -= next->byteSize();
    encodingTick_ = next->tick();
    return next;
}

void FrameQueue::fillUp(int tick)
{
    {
        const std::lock_guard lock(mutex_);
        fullAt_ = tick;
        if (!cancelled_) {
            endTick_ = tick;
        }
        waiting_.clear();
        waitingBytes_ = 0;
    }
    changed_.notify_all();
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
