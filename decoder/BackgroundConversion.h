#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class ColourProfile;

// Converts decoded rows of a large picture from its colour profile to sRGB (0xffRRGGBB words, in
// place) on a thread of its own, while the decoder decodes the rows after them: with a second core
// the conversion takes no time of its own. Where no thread can be started, each row is converted
// as it is handed over.
class BackgroundConversion
{
public:
    // A thread is started only where asked: for a picture that is converted, and large enough to
    // be worth it.
    BackgroundConversion(const ColourProfile &profile, std::size_t width, bool ownThread);
    ~BackgroundConversion() { finish(); }
    BackgroundConversion(const BackgroundConversion &) = delete;
    BackgroundConversion &operator=(const BackgroundConversion &) = delete;

    // Hands over a row of width pixels, which stays where it is until finish().
    void convert(std::uint32_t *row);
    // Converts what is left, on this thread too, and waits until every row handed over is
    // converted.
    void finish();

private:
    static constexpr std::size_t kBand = 16;

    // Takes the next band of rows to convert, waiting for one; false once there are no more.
    bool takeBand(std::vector<std::uint32_t *> &band);
    void convertBand(std::vector<std::uint32_t *> &band);
    void run();

    const ColourProfile &profile_;
    std::size_t width_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::uint32_t *> rows_;
    bool finished_ = false;
    std::thread worker_;
};
