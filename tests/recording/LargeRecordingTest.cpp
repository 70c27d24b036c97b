// Recordings of pictures the size of a screen, with drips all over the picture and cuts between
// the ticks: every frame that libwebp's animation decoder composes is the picture as it was at its
// tick, shown for as long as the picture stayed so; every duration is a whole number of ticks, and
// together they are the recording's length.

#include "DecodedAnimation.h"
#include "core/BleedTick.h"
#include "engine/ClockRandom.h"
#include "engine/CutEngine.h"
#include "picture/Picture.h"
#include "recording/BleedRecording.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct LargeCase
{
    std::string name;
    int width;
    int height;
    int ticks;
};

void PrintTo(const LargeCase &row, std::ostream *out)
{
    *out << row.name;
}

// Cuts made before the first tick: a grid of short strokes over the whole picture, about 4000
// pixels in all, each a slot that drips.
constexpr int kGridColumns = 8;
constexpr int kGridRows = 8;
constexpr int kStrokeLength = 62;
// Every few ticks, between two ticks, one more stroke somewhere else.
constexpr int kTicksBetweenLateCuts = 3;
constexpr std::uint64_t kSeed = 31;

// A drawing the size of a screen, small without loss so that the first frame is exact too: white,
// with bands and boxes in a few colours.
Picture drawing(int width, int height)
{
    Picture picture;
    picture.setHeight(height);
    picture.setWidth(width);
    const TColor colours[] = {colorFromRgb(30, 90, 200), colorFromRgb(240, 200, 40),
                              colorFromRgb(20, 140, 60), colorFromRgb(90, 90, 90)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((y / 90) % 3 == 1 || ((x / 120) % 4 == 2 && (y / 45) % 2 == 0)) {
                picture.setPixel(x, y, colours[(x / 120 + y / 90) % 4]);
            }
        }
    }
    return picture;
}

std::uint64_t pictureDigest(const Picture &picture)
{
    const std::size_t count =
        static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    return digestOf(std::as_bytes(std::span<const Pixel>(picture.bits(), count)));
}

void stroke(CutEngine &engine, int x, int y)
{
    engine.FormMouseDown(x, y);
    engine.FormMouseMove(x + kStrokeLength, y + kStrokeLength / 4);
    engine.FormMouseUp();
}

class LargeRecordingTest : public testing::TestWithParam<LargeCase>
{};

TEST_P(LargeRecordingTest, EveryFrameIsThePictureAtItsTick)
{
    const LargeCase &row = GetParam();
    Picture picture = drawing(row.width, row.height);
    ClockRandom random(kSeed);
    CutEngine engine(random);
    BleedRecording recording(picture);
    engine.setPictureTarget(&recording.pictureTarget());
    engine.store.bleedVolume = kMaxBleedVolume;
    const int cellWidth = row.width / kGridColumns;
    const int cellHeight = row.height / kGridRows;
    std::vector<FrameDigest> noted = {{pictureDigest(picture), kBleedTick}};
    for (int column = 0; column < kGridColumns; ++column) {
        for (int line = 0; line < kGridRows; ++line) {
            stroke(engine, column * cellWidth + cellWidth / 3, line * cellHeight + cellHeight / 3);
        }
    }

    for (int tick = 1; tick <= row.ticks; ++tick) {
        engine.tmVrellTimer();
        ASSERT_EQ(recording.tick(), RecordingState::Recording) << "tick " << tick;
        const std::uint64_t digest = pictureDigest(picture);
        if (digest == noted.back().digest) {
            noted.back().duration += kBleedTick;
        } else {
            noted.push_back({digest, kBleedTick});
        }
        if (tick % kTicksBetweenLateCuts == 0) {
            stroke(engine, (tick * 997) % (row.width - kStrokeLength),
                   (tick * 389) % (row.height - kStrokeLength));
        }
    }
    // A cut after the last tick is not recorded: the recording ends with that tick's frame.
    const milliseconds length = recording.length();
    const std::vector<FrameDigest> frames = decodeDigests(bytesOf(recording.finish()));

    ASSERT_EQ(frames.size(), noted.size());
    milliseconds total{0};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].digest, noted[i].digest) << "frame " << i;
        EXPECT_EQ(frames[i].duration, noted[i].duration) << "frame " << i;
        EXPECT_EQ(frames[i].duration % kBleedTick, milliseconds(0)) << "frame " << i;
        total += frames[i].duration;
    }
    EXPECT_EQ(total, length);
    EXPECT_EQ(length, (row.ticks + 1) * kBleedTick);
}

INSTANTIATE_TEST_SUITE_P(Screens, LargeRecordingTest,
                         testing::Values(LargeCase{"FullHd", 1920, 1080, 20},
                                         LargeCase{"FourK", 3840, 2160, 12}),
                         RowName());

} // namespace
