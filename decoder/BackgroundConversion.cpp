/*
 * Rows queue under one mutex and leave it in bands, converted outside the lock by the worker and,
 * once finish() is called, by the calling thread too. Both loops end when takeBand() finds the
 * queue empty after finished_ is set. Without a worker, convert() does the work at once.
 */
#include "decoder/BackgroundConversion.h"

#include "decoder/ColourProfile.h"

#include <algorithm>
#include <system_error>

BackgroundConversion::BackgroundConversion(const ColourProfile &profile, std::size_t width,
                                           bool ownThread)
    : profile_(profile), width_(width)
{
    if (!ownThread) {
        return;
    }
    try {
        // If this throws, worker_ stays unjoinable, which convert() and finish() take as having no
        // thread.
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
    }
}

void BackgroundConversion::convert(std::uint32_t *row)
{
    if (!worker_.joinable()) {
        profile_.toSrgbInPlace(ColourProfile::Layout::Bgra8, row, width_);
        return;
    }
    const std::lock_guard lock(mutex_);
    rows_.push_back(row);
    // The worker is woken for a band of rows, not for each.
    if (rows_.size() >= kBand) {
        wake_.notify_one();
    }
}

void BackgroundConversion::finish()
{
    // Also true on a second call, such as the destructor's after an explicit finish(), since
    // join() leaves worker_ unjoinable.
    if (!worker_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_.notify_one();
    std::vector<std::uint32_t *> band;
    while (takeBand(band)) {
        convertBand(band);
    }
    worker_.join();
}

bool BackgroundConversion::takeBand(std::vector<std::uint32_t *> &band)
{
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return finished_ || rows_.size() >= kBand; });
    // Once finished_ is set, 40 queued rows leave as 16, 16 and 8; the next count is 0.
    const std::size_t count = std::min(rows_.size(), kBand);
    band.assign(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
    return count > 0;
}

void BackgroundConversion::convertBand(std::vector<std::uint32_t *> &band)
{
    for (std::uint32_t *row : band) {
        profile_.toSrgbInPlace(ColourProfile::Layout::Bgra8, row, width_);
    }
    band.clear();
}

void BackgroundConversion::run()
{
    std::vector<std::uint32_t *> band;
    while (takeBand(band)) {
        convertBand(band);
    }
}
