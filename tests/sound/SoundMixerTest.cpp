// The sound made offline: the mixer driven as the program drives it, its samples measured.

#include "MixingRun.h"
#include "SoundMeasure.h"
#include "sound/SoundFormat.h"
#include "tests/support/RowName.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Levels against full scale, as root mean squares.
constexpr double kAudible = 0.003; // -50 dB: a sound one hears in a quiet room
constexpr double kPatterCap = 0.1; // -20 dB: the patter at its loudest stays below
constexpr float kHeadroom = 0.9f;  // -1 dB: no sample comes near clipping
constexpr double kNoRoar = 1.26;   // 2 dB: four times the drips, hardly louder
constexpr int kWindowMs = 10;

// The RMS of every window of kWindowMs in samples [fromMs, toMs).
std::vector<double> windowLevels(const std::vector<float> &samples, int fromMs, int toMs)
{
    std::vector<double> levels;
    for (int ms = fromMs; ms + kWindowMs <= toMs; ms += kWindowMs) {
        levels.push_back(rms(samples, MixingRun::frames(ms), MixingRun::frames(ms + kWindowMs)));
    }
    return levels;
}

// The share of 5 ms stretches of samples quieter than a hundredth (-40 dB) of the loudest: the
// gaps between drops.
double gapShare(const std::vector<float> &samples)
{
    const std::size_t stretch = MixingRun::frames(5);
    std::vector<double> levels;
    for (std::size_t at = 0; at + stretch <= samples.size(); at += stretch) {
        levels.push_back(rms(samples, at, at + stretch));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    const auto quiet =
        std::count_if(levels.begin(), levels.end(), [&](double l) { return l < loudest / 100; });
    return static_cast<double>(quiet) / static_cast<double>(levels.size());
}

TEST(SoundMixer, IsSilentWhenNothingHappens)
{
    MixingRun run;
    run.run(2000, 0);
    EXPECT_EQ(silentShare(run.samples), 1.0);
    EXPECT_TRUE(std::all_of(run.results.begin(), run.results.end(),
                            [](SoundSource::Mix mix) { return mix == SoundSource::Mix::Silent; }));
    EXPECT_FALSE(run.mixer.hasNews());
}

TEST(SoundMixer, IsSilentWhenSwitchedOffWhateverHappens)
{
    MixingRun run;
    run.events.setSwitch(SoundSwitch::Off);
    run.run(1000, 2000, 1000);
    EXPECT_EQ(silentShare(run.samples), 1.0);
    EXPECT_TRUE(std::all_of(run.results.begin(), run.results.end(), [](SoundSource::Mix mix) {
        return mix == SoundSource::Mix::SwitchedOff;
    }));
    EXPECT_FALSE(run.mixer.hasNews());
}

// Switched off, what sounds fades out within 10 ms rather than stopping at once, which is heard as
// a click: the first millisecond after the switch keeps most of the level of the one before it,
// and from 10 ms on there is silence.
TEST(SoundMixer, SwitchingOffFadesOutWhatSoundsWithoutAClick)
{
    MixingRun run;
    run.run(300, 2000, 1000);
    const std::size_t off = run.samples.size();
    const double before = rms(run.samples, off - MixingRun::frames(1), off);
    ASSERT_GT(before, kAudible);
    run.events.setSwitch(SoundSwitch::Off);
    run.run(100, 2000, 1000);
    EXPECT_GT(rms(run.samples, off, off + MixingRun::frames(1)), before / 2) << "a click";
    EXPECT_EQ(silentShare(slice(run.samples, off + MixingRun::frames(10), run.samples.size())),
              1.0);
    EXPECT_EQ(run.results.back(), SoundSource::Mix::SwitchedOff);
}

TEST(SoundMixer, KnifeIsHeardOnlyWhileItMoves)
{
    MixingRun run;
    run.run(300, 0);
    run.run(400, 1000);
    run.run(400, 0);
    EXPECT_EQ(silentShare(slice(run.samples, 0, MixingRun::frames(300))), 1.0)
        << "sound before the first cut pixel";
    // Every 10 ms of the cut sounds, the first one too: it starts with the first pixel.
    const std::vector<double> cutting = windowLevels(run.samples, 300, 700);
    for (std::size_t i = 0; i < cutting.size(); ++i) {
        EXPECT_GT(cutting[i], kAudible) << "at " << i * kWindowMs << " ms into the cut";
    }
    // Within 100 ms of the last cut pixel the sound is gone, to the last sample.
    EXPECT_EQ(silentShare(slice(run.samples, MixingRun::frames(800), run.samples.size())), 1.0);
    EXPECT_EQ(run.results.back(), SoundSource::Mix::Silent);
}

TEST(SoundMixer, PressWithoutACutIsSilent)
{
    MixingRun run;
    // The knife rests in the picture: no pixel is cut, however long.
    run.run(50, 0);
    run.events.cutPainted(0);
    run.run(500, 0);
    EXPECT_EQ(silentShare(run.samples), 1.0);
}

struct SpeedRow
{
    std::string name;
    double slower; // pixels a second
    double faster;
};

class CutSpeed : public testing::TestWithParam<SpeedRow>
{};

// Loudness and brightness measured on the cut's steady part, after its first 100 ms.
TEST_P(CutSpeed, FasterCutIsLouderAndBrighter)
{
    const SpeedRow &row = GetParam();
    MixingRun slow(7);
    MixingRun fast(7);
    slow.run(600, row.slower);
    fast.run(600, row.faster);
    const auto steady = [](const MixingRun &run) {
        return slice(run.samples, MixingRun::frames(100), run.samples.size());
    };
    EXPECT_GT(rms(steady(fast)), rms(steady(slow)) * 1.05);
    EXPECT_GT(crossingsPerSecond(steady(fast), kSampleRate),
              crossingsPerSecond(steady(slow), kSampleRate) * 1.05);
    EXPECT_GT(rms(steady(slow)), kAudible);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CutSpeed,
                         testing::Values(SpeedRow{"CarefulAgainstSteady", 100, 400},
                                         SpeedRow{"SteadyAgainstQuick", 400, 1500},
                                         SpeedRow{"QuickAgainstSlash", 1500, 5000}),
                         RowName());

struct DripRow
{
    std::string name;
    int fewer;
    int more;
};

class PatterDrips : public testing::TestWithParam<DripRow>
{};

TEST_P(PatterDrips, MoreDripsPatterLouder)
{
    const DripRow &row = GetParam();
    MixingRun few(11);
    MixingRun many(11);
    few.run(3000, 0, row.fewer);
    many.run(3000, 0, row.more);
    EXPECT_GT(rms(many.samples), rms(few.samples) * 1.05);
    EXPECT_GT(rms(few.samples), kAudible);
}

INSTANTIATE_TEST_SUITE_P(Drips, PatterDrips,
                         testing::Values(DripRow{"OneAgainstTen", 1, 10},
                                         DripRow{"TenAgainstHundred", 10, 100},
                                         DripRow{"HundredAgainstThousand", 100, 1000},
                                         DripRow{"ThousandAgainstFourThousand", 1000, 4000}),
                         RowName());

TEST(SoundMixer, FourThousandDripsTrickleWithoutARoar)
{
    MixingRun thousand(13);
    MixingRun full(13);
    MixingRun everySlot(13);
    thousand.run(3000, 0, 1000);
    full.run(3000, 0, 4000);
    everySlot.run(3000, 0, 4095);
    for (const MixingRun *run : {&full, &everySlot}) {
        EXPECT_LT(rms(run->samples), kPatterCap);
        EXPECT_LT(peak(run->samples), 0.5f);
        EXPECT_LT(rms(run->samples), rms(thousand.samples) * kNoRoar);
    }
}

TEST(SoundMixer, FewDripsFallAsSingleDropsAndThousandsTrickle)
{
    MixingRun single(17);
    MixingRun trickle(17);
    single.run(3000, 0, 1);
    trickle.run(3000, 0, 4000);
    // A drop a tick leaves most of each tick quiet; a trickle leaves no gap.
    EXPECT_GT(gapShare(single.samples), 0.5);
    EXPECT_LT(gapShare(slice(trickle.samples, MixingRun::frames(100), trickle.samples.size())),
              0.02);
}

TEST(SoundMixer, PatterEndsWithTheDrips)
{
    MixingRun run(19);
    run.run(1000, 0, 100);
    run.run(1000, 0);
    EXPECT_GT(rms(run.samples, 0, MixingRun::frames(1000)), kAudible);
    // The last tick's drops fall within its 100 ms, and ring out soon after.
    EXPECT_EQ(silentShare(slice(run.samples, MixingRun::frames(1400), run.samples.size())), 1.0);
    EXPECT_EQ(run.results.back(), SoundSource::Mix::Silent);
}

class RequestSize : public testing::TestWithParam<std::size_t>
{};

// The loudest the program gets, the fastest cut over every slot dripping, then its fading, mixed
// in requests of every kind of size.
TEST_P(RequestSize, NoDenormalsAndNoClipping)
{
    MixingRun run(23);
    run.run(2000, 20000, 4095, GetParam());
    run.run(1500, 0, 0, GetParam());
    EXPECT_FALSE(hasAbnormalSample(run.samples));
    EXPECT_LT(peak(run.samples), kHeadroom);
    EXPECT_GT(rms(run.samples), kAudible);
    EXPECT_EQ(run.results.back(), SoundSource::Mix::Silent);
}

INSTANTIATE_TEST_SUITE_P(Frames, RequestSize,
                         testing::Values(std::size_t{1}, std::size_t{33}, std::size_t{480},
                                         std::size_t{1441}, std::size_t{8192}));

TEST(SoundMixer, NewsWaitsForTheNextMixAndDroppedNewsNeverSounds)
{
    MixingRun run;
    EXPECT_FALSE(run.mixer.hasNews());
    run.events.cutPainted(40);
    EXPECT_TRUE(run.mixer.hasNews());
    run.mixer.dropNews();
    EXPECT_FALSE(run.mixer.hasNews());
    run.run(300, 0);
    EXPECT_EQ(silentShare(run.samples), 1.0);

    run.events.dripped(10);
    EXPECT_TRUE(run.mixer.hasNews());
    run.run(10, 0);
    EXPECT_FALSE(run.mixer.hasNews());
}

TEST(SoundMixer, TwoSeedsSoundDifferent)
{
    MixingRun one(1);
    MixingRun other(2);
    one.run(200, 1000, 100);
    other.run(200, 1000, 100);
    EXPECT_NE(one.samples, other.samples);
}

} // namespace
