// A recording's frames read back one by one, as the conversion to other formats reads them: each
// canvas and its duration are those of libwebp's own animation decoder, frame for frame, for a
// drawing (every frame without loss) and a photo (a lossy first frame, then exact drips).

#include "webp/AnimationFrames.h"

#include "RecordingFixture.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <string>

namespace {

struct FramesCase
{
    std::string name;
    bool photo;
};

void PrintTo(const FramesCase &row, std::ostream *out)
{
    *out << row.name;
}

class AnimationFramesTest : public RecordingFixture, public testing::WithParamInterface<FramesCase>
{};

TEST_P(AnimationFramesTest, AreTheFramesLibwebpShows)
{
    if (GetParam().photo) {
        picture = randomPicture(67, 45, 5);
    }
    startRecording();
    cut(3, 40, 4, 5);
    tick(Drips::Move);
    tick(Drips::Stay);
    tick(Drips::EveryOther);
    cut(25, 60, 30, 2);
    tick(Drips::Move);
    tick(Drips::Move);
    tick(Drips::Stay);
    const AnimationBytes file = recording->finish();
    const DecodedAnimation expected = decodeAnimation(file);
    ASSERT_GE(expected.frames.size(), 4u);

    AnimationFrames frames(file);
    EXPECT_EQ(frames.width(), expected.width);
    EXPECT_EQ(frames.height(), expected.height);
    EXPECT_EQ(frames.count(), static_cast<int>(expected.frames.size()));
    for (std::size_t i = 0; i < expected.frames.size(); ++i) {
        ASSERT_TRUE(frames.next()) << "frame " << i;
        EXPECT_EQ(frames.duration(), expected.frames[i].duration) << "frame " << i;
        EXPECT_TRUE(frames.canvas() == expected.frames[i].pixels) << "frame " << i;
        // Every pixel that changed since the frame before lies in the rectangle the frame was
        // laid in and was set by it.
        if (i > 0) {
            const PixelRect &laid = frames.laid();
            const std::vector<Pixel> &before = expected.frames[i - 1].pixels;
            std::size_t changed = 0;
            std::size_t missed = 0;
            for (int y = 0; y < frames.height(); ++y) {
                for (int x = 0; x < frames.width(); ++x) {
                    const std::size_t at = offsetOf(x, y, frames.width());
                    if (before[at] == frames.canvas()[at]) {
                        continue;
                    }
                    ++changed;
                    const bool inside = x >= laid.x && x < laid.x + laid.width && y >= laid.y &&
                                        y < laid.y + laid.height;
                    missed += inside && frames.set(x, y) ? 0u : 1u;
                }
            }
            EXPECT_GT(changed, 0u) << "frame " << i;
            EXPECT_EQ(missed, 0u) << "frame " << i;
        }
    }
    EXPECT_FALSE(frames.next());
}

INSTANTIATE_TEST_SUITE_P(Pictures, AnimationFramesTest,
                         testing::Values(FramesCase{"Drawing", false}, FramesCase{"Photo", true}),
                         RowName());

TEST(AnimationFrames, WhatIsNoAnimationIsRefused)
{
    const AnimationBytes empty(8, 8);
    EXPECT_THROW(AnimationFrames{empty}, PictureError);
}

} // namespace
