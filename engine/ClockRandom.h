#pragma once

#include "engine/RandomSource.h"

#include <cstdint>

// PCG32 (O'Neill, "PCG: A Family of Simple Fast Space-Efficient Statistically Good Algorithms for
// Random Number Generation", 2014), the XSH-RR variant: small, fast and good enough for drips.
class ClockRandom final : public RandomSource
{
public:
    explicit ClockRandom(std::uint64_t seed = 0);

    // Reseeds from the system clock.
    void seedFromClock();
    void seed(std::uint64_t seed);

    std::uint32_t below(std::uint32_t bound) override;

private:
    std::uint32_t next();

    std::uint64_t state_ = 0;
};
