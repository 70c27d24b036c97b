/*
 * Plain functions over a vector of samples that keep no state. Ranges are cut to the samples there
 * are, and empty input has a defined result instead of a division by zero.
 */
#include "SoundMeasure.h"

#include <algorithm>
#include <cmath>

double rms(const std::vector<float> &samples, std::size_t begin, std::size_t end)
{
    end = std::min(end, samples.size());
    if (begin >= end) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        sum += double{samples[i]} * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

double rms(const std::vector<float> &samples)
{
    return rms(samples, 0, samples.size());
}

float peak(const std::vector<float> &samples)
{
    float largest = 0.0f;
    for (const float sample : samples) {
        // A sample that is not a number leaves largest as it was, because the comparison in
        // std::max is false; hasAbnormalSample() finds those.
        largest = std::max(largest, std::abs(sample));
    }
    return largest;
}

double crossingsPerSecond(const std::vector<float> &samples, int sampleRate)
{
    if (samples.size() < 2) {
        return 0.0;
    }
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Zero counts as positive: 0.5, -0.5, 0, 0.25 has two crossings, which at 48000 samples a
        // second gives 2 * 48000 / 4 = 24000.
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) {
            ++crossings;
        }
    }
    return static_cast<double>(crossings) * sampleRate / static_cast<double>(samples.size());
}

double silentShare(const std::vector<float> &samples)
{
    if (samples.empty()) {
        // No samples count as silence, so a slice taken past the end measures 1.0 too.
        return 1.0;
    }
    const auto zeros = std::count(samples.begin(), samples.end(), 0.0f);
    return static_cast<double>(zeros) / static_cast<double>(samples.size());
}

bool hasAbnormalSample(const std::vector<float> &samples)
{
    return std::any_of(samples.begin(), samples.end(), [](float sample) {
        const int kind = std::fpclassify(sample);
        return kind == FP_SUBNORMAL || kind == FP_INFINITE || kind == FP_NAN;
    });
}

std::vector<float> slice(const std::vector<float> &samples, std::size_t begin, std::size_t end)
{
    end = std::min(end, samples.size());
    // Done after end is cut, so that begin never passes it and a reversed range gives an empty
    // vector.
    begin = std::min(begin, end);
    return {samples.begin() + static_cast<std::ptrdiff_t>(begin),
            samples.begin() + static_cast<std::ptrdiff_t>(end)};
}
