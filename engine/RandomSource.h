#pragma once

#include <cstdint>

// The program's source of uniform random integers. The program runs on one seeded from the clock
// (ClockRandom); tests put a scripted one in its place.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    // A uniform integer in 0 .. bound - 1. bound is at least 1.
    virtual std::uint32_t below(std::uint32_t bound) = 0;

protected:
    RandomSource() = default;
    RandomSource(const RandomSource &) = default;
    RandomSource &operator=(const RandomSource &) = default;
};

// Every draw the program makes. For a <= b: a + r with r uniform in 0 .. b - a - 1 (r = 0 when
// a == b). For a > b: b + r with r uniform in 0 .. a - b - 1. So RandomSpan(1, 100) gives 1 to 99,
// RandomSpan(0, 3) gives 0, 1 or 2, RandomSpan(1, 1) gives 1 and RandomSpan(1, 0) gives 0.
inline int RandomSpan(RandomSource &source, int a, int b)
{
    const std::int64_t low = a <= b ? a : b;
    const std::int64_t span = a <= b ? std::int64_t{b} - a : std::int64_t{a} - b;
    if (span == 0) {
        return static_cast<int>(low);
    }
    // span is at most 2^32 - 1, and low + r stays between a and b, so neither cast loses anything.
    return static_cast<int>(low + source.below(static_cast<std::uint32_t>(span)));
}
