/*
 * Checks the span helper and the seeded generator behind it. The span tests use a scripted source,
 * which shows both the result and the bound that was asked for, or that nothing was asked. The
 * generator tests fix the seed, so that their results repeat from run to run, and look at range,
 * evenness and dependence on the seed.
 */
#include "engine/RandomSource.h"

#include "engine/ClockRandom.h"
#include "tests/support/RowName.h"
#include "tests/support/ScriptedRandom.h"

#include <array>
#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

struct SpanCase
{
    const char *name;
    int a;
    int b;
    std::uint32_t scripted; // the value the source hands out, if it is asked
    bool draws;
    std::uint32_t bound; // the bound it must be asked for
    int expected;
};

class RandomSpanTest : public testing::TestWithParam<SpanCase>
{};

TEST_P(RandomSpanTest, GivesLowEndPlusDraw)
{
    const SpanCase &c = GetParam();
    ScriptedRandom random{c.scripted};
    EXPECT_EQ(RandomSpan(random, c.a, c.b), c.expected);
    // Equal ends must leave the source untouched, so the case says whether a draw is expected at
    // all.
    if (c.draws) {
        ASSERT_EQ(random.bounds().size(), 1u);
        EXPECT_EQ(random.bounds()[0], c.bound);
    } else {
        EXPECT_TRUE(random.bounds().empty());
    }
}

// The lower end is the base whichever way round the ends come: 10 and 4 ask for a value below 6,
// and 4 + 5 = 9. The upper end is never reached. The widest span has a bound of 0xffffffff, which
// fits an unsigned 32-bit value but not an int.
INSTANTIATE_TEST_SUITE_P(Spans, RandomSpanTest,
                         testing::Values(SpanCase{"OneToHundredLowest", 1, 100, 0, true, 99, 1},
                                         SpanCase{"OneToHundredHighest", 1, 100, 98, true, 99, 99},
                                         SpanCase{"ZeroToThree", 0, 3, 2, true, 3, 2},
                                         SpanCase{"EqualEndsDrawNothing", 1, 1, 0, false, 0, 1},
                                         SpanCase{"ReversedOneToZero", 1, 0, 0, true, 1, 0},
                                         SpanCase{"ReversedStartsAtSecond", 10, 4, 5, true, 6, 9},
                                         SpanCase{"NegativeEnds", -5, -2, 2, true, 3, -3},
                                         SpanCase{"WidestSpanHighest", INT_MIN, INT_MAX,
                                                  0xfffffffeu, true, 0xffffffffu, INT_MAX - 1},
                                         SpanCase{"WidestSpanReversed", INT_MAX, INT_MIN, 0, true,
                                                  0xffffffffu, INT_MIN}),
                         RowName());

TEST(ClockRandomTest, StaysBelowItsBound)
{
    ClockRandom random(12345);
    // Includes 1, where 0 is the one possible result, and bounds above the range of a signed int.
    for (std::uint32_t bound : {1u, 2u, 3u, 99u, 199u, 0x80000001u, 0xffffffffu}) {
        for (int i = 0; i < 10000; ++i) {
            ASSERT_LT(random.below(bound), bound) << "bound " << bound;
        }
    }
}

TEST(ClockRandomTest, ThirdsAreEvenlyFilled)
{
    // A fixed seed makes this exact, not a statistical gamble: the counts are what they are for
    // this seed, and a broken reduction (say, bits that never reach the result) would skew them.
    ClockRandom random(2026);
    std::array<int, 3> counts{};
    constexpr int kDraws = 30000;
    for (int i = 0; i < kDraws; ++i) {
        ++counts[random.below(3)];
    }
    for (int count : counts) {
        // Each third may differ from 10000 by at most 300.
        EXPECT_NEAR(count, kDraws / 3, kDraws / 100);
    }
}

TEST(ClockRandomTest, SeedDecidesTheSequence)
{
    ClockRandom first(7);
    ClockRandom same(7);
    ClockRandom other(8);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        // Drawn once and kept, so that all three generators advance by one draw per round and stay
        // in step.
        const std::uint32_t value = first.below(1000000);
        EXPECT_EQ(value, same.below(1000000));
        differences += value != other.below(1000000) ? 1 : 0;
    }
    // Different seeds may still agree by chance now and then, so up to nine matches in a hundred
    // pass.
    EXPECT_GT(differences, 90);
}

} // namespace
