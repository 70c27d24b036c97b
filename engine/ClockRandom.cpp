#include "engine/ClockRandom.h"

#include <cassert>
#include <chrono>

namespace {

// The stream constant of the PCG reference implementation; any odd number would do.
constexpr std::uint64_t kIncrement = 1442695040888963407ull;
constexpr std::uint64_t kMultiplier = 6364136223846793005ull;

} // namespace

ClockRandom::ClockRandom(std::uint64_t seed)
{
    this->seed(seed);
}

void ClockRandom::seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void ClockRandom::seed(std::uint64_t seed)
{
    state_ = 0;
    next();
    state_ += seed;
    next();
}

std::uint32_t ClockRandom::next()
{
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

std::uint32_t ClockRandom::below(std::uint32_t bound)
{
    assert(bound >= 1);
    // Lemire, "Fast Random Integer Generation in an Interval" (2019): a multiply instead of a
    // division, and a rejection step that removes the bias of a plain modulo.
    std::uint64_t product = std::uint64_t{next()} * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = std::uint64_t{next()} * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32u);
}
