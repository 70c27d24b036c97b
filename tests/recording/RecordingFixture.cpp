/*
 * Runs the engine and a recording in step and keeps the frames the decoded file must show. Cuts
 * and ticks first script the random draws the engine will make, then let it paint through the
 * recording's target. The picture is noted after each recorded tick, and the decoded animation is
 * compared with those notes. startRecording() must come before tick(), which needs both a
 * recording and a first noted frame.
 */
#include "RecordingFixture.h"

#include "core/BleedTick.h"
#include "tests/support/TestSupport.h"

#include <utility>

namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

int drippingSlots(const CutPointStore &store)
{
    int count = 0;
    for (int i = 1; i <= kSlotCount; ++i) {
        count += store.dripLeft[i] > 0 ? 1 : 0;
    }
    return count;
}

} // namespace

RecordingFixture::RecordingFixture()
{
    // A drawing: white with a blue frame and a green bar, small without loss.
    picture.setHeight(kHeight);
    picture.setWidth(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        picture.setPixel(x, 0, colorFromRgb(0, 0, 255));
        picture.setPixel(x, kHeight - 1, colorFromRgb(0, 0, 255));
    }
    for (int y = 8; y < 12; ++y) {
        for (int x = 4; x < 30; ++x) {
            picture.setPixel(x, y, colorFromRgb(40, 160, 60));
        }
    }
    engine.setPictureTarget(&picture);
}

RecordingFixture::~RecordingFixture()
{
    // The recording is declared after the engine and so destroyed before it; the engine must not
    // keep a target inside it.
    engine.setPictureTarget(nullptr);
}

void RecordingFixture::startRecording(RecordingSettings settings)
{
    recording.emplace(*shown, std::move(settings));
    // Kept because a test may resize the picture later, while the file keeps the size it started
    // with.
    recordedWidth_ = shown->width();
    recordedHeight_ = shown->height();
    engine.setPictureTarget(&recording->pictureTarget());
    noted.push_back({pixelsOf(*shown), kBleedTick});
}

void RecordingFixture::cut(int fromX, int toX, int y, int dripSteps)
{
    // RandomSpan(1, 200) draws below(199) and adds 1; RandomSpan(1, 0) draws below(1), always 0.
    engine.store.bleedVolume = dripSteps > 0 ? kMaxBleedVolume : 0;
    // One draw for each pixel of the cut: cut(4, 12, 3, 6) pushes 5 eight times, and each becomes
    // 5 + 1 = 6 steps.
    random.push(dripSteps > 0 ? static_cast<std::uint32_t>(dripSteps - 1) : 0,
                static_cast<std::size_t>(toX - fromX));
    engine.FormMouseDown(fromX, y);
    engine.FormMouseMove(toX, y);
    engine.FormMouseUp();
}

RecordingState RecordingFixture::tick(Drips drips)
{
    // A slot moves when it draws 0 out of 0, 1 and 2.
    const int slots = drippingSlots(engine.store);
    // One draw for each dripping slot, pushed before the engine's tick uses them; with five slots,
    // EveryOther moves the first, third and fifth.
    for (int i = 0; i < slots; ++i) {
        const bool moves = drips == Drips::Move || (drips == Drips::EveryOther && i % 2 == 0);
        random.push(moves ? 0 : 1);
    }
    engine.tmVrellTimer();
    const RecordingState state = recording->tick();
    // A tick that stops the recording adds no frame, so nothing is noted for it.
    if (state == RecordingState::Recording) {
        std::vector<Pixel> now = pixelsOf(*shown);
        if (now == noted.back().pixels) {
            noted.back().duration += kBleedTick;
        } else {
            noted.push_back({std::move(now), kBleedTick});
        }
    }
    return state;
}

DecodedAnimation RecordingFixture::finishAndDecode()
{
    return decodeAnimation(recording->finish());
}

void RecordingFixture::expectNotedFrames(const DecodedAnimation &animation) const
{
    EXPECT_TRUE(animation.isAnimation);
    EXPECT_EQ(animation.width, recordedWidth_);
    EXPECT_EQ(animation.height, recordedHeight_);
    // A different count ends the check here, so the loop never reads past the decoded frames.
    ASSERT_EQ(animation.frames.size(), noted.size());
    for (std::size_t i = 0; i < noted.size(); ++i) {
        EXPECT_EQ(animation.frames[i].duration, noted[i].duration) << "frame " << i;
        EXPECT_TRUE(animation.frames[i].pixels == noted[i].pixels) << "frame " << i;
    }
}
