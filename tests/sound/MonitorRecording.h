#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Records a source of a sound server, such as a null sink's monitor, on a thread of its own, in
// the program's format (one channel of floats at 48 kHz), noting when each piece arrived, so that
// a test can tell what sounded at which moment of what it did.
class MonitorRecording
{
public:
    using Clock = std::chrono::steady_clock;

    MonitorRecording(const QString &server, const char *source);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording &) = delete;
    MonitorRecording &operator=(const MonitorRecording &) = delete;

    // Whether it records; what went wrong when it does not.
    bool isRecording() const { return failure_.isEmpty(); }
    QString failure() const { return failure_; }

    // The root mean square of what arrived between two moments, and its largest magnitude.
    double level(Clock::time_point from, Clock::time_point to) const;
    float peak(Clock::time_point from, Clock::time_point to) const;
    // When the first sample above threshold arrived after a moment; none when none did.
    std::optional<Clock::time_point> firstSoundAfter(Clock::time_point from, float threshold) const;

private:
    struct Piece
    {
        Clock::time_point arrived;
        std::vector<float> samples;
    };

    void record(void *connection);
    std::vector<float> between(Clock::time_point from, Clock::time_point to) const;

    QString failure_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Piece> pieces_;
    std::thread thread_;
};
