#pragma once

#include <cstddef>
#include <vector>

// Measures of recorded or mixed sound, one channel of floats, worked out from the samples alone:
// the tests compare what the program made with these, never with the program's own idea of it.

// Root mean square over samples [begin, end).
double rms(const std::vector<float> &samples, std::size_t begin, std::size_t end);
double rms(const std::vector<float> &samples);
// The largest magnitude.
float peak(const std::vector<float> &samples);
// Zero crossings a second: the higher, the brighter the sound.
double crossingsPerSecond(const std::vector<float> &samples, int sampleRate);
// The share of samples that are exactly zero.
double silentShare(const std::vector<float> &samples);
// Whether any sample is a denormal number, infinite or not a number.
bool hasAbnormalSample(const std::vector<float> &samples);
// The samples [begin, end) as a vector of their own.
std::vector<float> slice(const std::vector<float> &samples, std::size_t begin, std::size_t end);
