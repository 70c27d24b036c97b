#include "RecordingFixture.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Ticks that go past any stop: a recording that has not stopped by then never will.
constexpr int kPlentyOfTicks = static_cast<int>(kLongestRecording / kBleedTick) + 10;

// A recording whose encoder waits at every frame until the test lets it go on.
class HeldEncoderTest : public RecordingFixture
{
protected:
    ~HeldEncoderTest() override
    {
        // A failed expectation may leave the encoder waiting; dropping the recording waits for it.
        letEncoderGo();
        recording.reset();
    }

    RecordingSettings heldSettings()
    {
        RecordingSettings settings;
        settings.beforeEachFrame = [this] {
            ++framesStarted_;
            gate_.acquire();
        };
        return settings;
    }
    // Lets every frame there can be through, once.
    void letEncoderGo()
    {
        if (!letGo_) {
            letGo_ = true;
            gate_.release(kPlentyOfTicks);
        }
    }

    // Lets the first frame through, and waits until the encoder holds at the next one: the update
    // of the tick this makes.
    void letFirstFrameGo()
    {
        gate_.release(1);
        cut(1, 2, 1, 0);
        tick();
        while (framesStarted_ < 2) {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }

    // Ticks with a one-pixel cut before each, so that every tick changes the picture, until the
    // recording stops. Returns the state it stopped in.
    RecordingState tickWithCutsUntilStopped()
    {
        for (int i = 0; i < kPlentyOfTicks; ++i) {
            const int x = 1 + i % 35;
            const int y = 2 + i / 35;
            cut(x, x + 1, y, 0);
            const RecordingState state = tick();
            if (state != RecordingState::Recording) {
                return state;
            }
        }
        return RecordingState::Recording;
    }

private:
    std::counting_semaphore<kPlentyOfTicks> gate_{0};
    std::atomic<int> framesStarted_ = 0;
    bool letGo_ = false;
};

TEST_F(HeldEncoderTest, AnEncoderThatFallsBehindStopsTheRecordingAndLosesNothing)
{
    startRecording(heldSettings());
    const RecordingSettings defaults;
    letFirstFrameGo();

    // Held at the frame of tick 1, the encoder is one tick further behind at every tick from the
    // second on, the first tick that found the first frame done.
    EXPECT_EQ(tickWithCutsUntilStopped(), RecordingState::StoppedEncoderBehind);
    EXPECT_EQ(noted.size(), static_cast<std::size_t>(defaults.maxLagTicks) + 3);
    EXPECT_EQ(recording->length(), (defaults.maxLagTicks + 3) * kBleedTick);

    letEncoderGo();
    expectNotedFrames(finishAndDecode());
}

// The first frame of a large picture takes seconds; the ticks meanwhile do not count against the
// allowance, and the quick frames after it catch up.
TEST_F(HeldEncoderTest, FirstFrameTakingLongerThanTheAllowanceStopsNothing)
{
    startRecording(heldSettings());
    const RecordingSettings defaults;
    for (int i = 0; i < 2 * defaults.maxLagTicks; ++i) {
        cut(1 + i % 35, 2 + i % 35, 2 + i / 35, 0);
        ASSERT_EQ(tick(), RecordingState::Recording) << "at tick " << i + 1;
    }
    letEncoderGo();
    ASSERT_EQ(tick(), RecordingState::Recording);
    expectNotedFrames(finishAndDecode());
}

TEST_F(HeldEncoderTest, UpdatesBeyondTheQueuesMemoryStopTheRecordingAndLoseNothing)
{
    RecordingSettings settings = heldSettings();
    settings.maxQueuedBytes = 1;
    startRecording(std::move(settings));

    // The first update waits alone, however large; the second would go beyond the limit.
    EXPECT_EQ(tickWithCutsUntilStopped(), RecordingState::StoppedEncoderBehind);
    EXPECT_EQ(noted.size(), 2u);
    EXPECT_EQ(recording->length(), milliseconds(200));

    letEncoderGo();
    expectNotedFrames(finishAndDecode());
}

using RecordingStopTest = RecordingFixture;

TEST_F(RecordingStopTest, TheRecordingStopsAtItsLongestLengthAndLosesNothing)
{
    // The ticks come far faster than the encoder's frames here, with no real time between them.
    RecordingSettings settings;
    settings.maxLagTicks = kPlentyOfTicks;
    startRecording(std::move(settings));
    cut(4, 12, 3, 6);
    RecordingState state = RecordingState::Recording;
    int ticks = 0;
    while (state == RecordingState::Recording && ticks < kPlentyOfTicks) {
        state = tick(Drips::EveryOther);
        ++ticks;
    }

    EXPECT_EQ(state, RecordingState::StoppedTooLong);
    EXPECT_EQ(ticks * kBleedTick, kLongestRecording);
    EXPECT_EQ(recording->length(), kLongestRecording);
    const DecodedAnimation animation = finishAndDecode();
    EXPECT_EQ(animation.length(), kLongestRecording);
    expectNotedFrames(animation);
}

// The frames noted up to length, the last one cut short there.
std::vector<DecodedFrame> framesUpTo(std::vector<DecodedFrame> frames, milliseconds length)
{
    milliseconds shown{0};
    std::size_t kept = 0;
    while (kept < frames.size() && shown < length) {
        frames[kept].duration = std::min(frames[kept].duration, length - shown);
        shown += frames[kept].duration;
        ++kept;
    }
    frames.resize(kept);
    return frames;
}

TEST_F(RecordingStopTest, AFileAtItsByteLimitStopsTheRecordingAndKeepsWhatFits)
{
    // The size of the file of the first frame alone, which the limit does not count.
    RecordingSettings settings;
    startRecording(settings);
    const std::uint64_t firstFrameFile = recording->finish().size();
    recording.reset();
    noted.clear();

    // Room for a few frames of a pixel each.
    constexpr std::uint64_t kRoom = 400;
    settings.maxFileBytes = kRoom;
    settings.maxLagTicks = kPlentyOfTicks;
    startRecording(settings);
    RecordingState state = RecordingState::Recording;
    for (int i = 0; i < kPlentyOfTicks && state == RecordingState::Recording; ++i) {
        const int x = 1 + i % 35;
        const int y = 2 + (i / 35) % 20;
        cut(x, x + 1, y, 0);
        state = tick();
    }

    EXPECT_EQ(state, RecordingState::StoppedTooLarge);
    const milliseconds length = recording->length();
    const AnimationBytes file = recording->finish();
    EXPECT_EQ(recording->state(), RecordingState::StoppedTooLarge);
    EXPECT_EQ(recording->length(), length);
    EXPECT_GT(file.size(), firstFrameFile);
    EXPECT_LE(file.size(), firstFrameFile + kRoom);
    const DecodedAnimation animation = decodeAnimation(file);
    EXPECT_EQ(animation.length(), length);
    noted = framesUpTo(noted, length);
    expectNotedFrames(animation);
}

TEST_F(RecordingStopTest, TicksAfterAStopChangeNothing)
{
    startRecording();
    cut(4, 12, 3, 6);
    tick(Drips::Move);
    picture.setWidth(picture.width() + 1);
    ASSERT_EQ(tick(Drips::Move), RecordingState::StoppedPictureResized);
    const milliseconds length = recording->length();
    EXPECT_EQ(tick(Drips::Move), RecordingState::StoppedPictureResized);
    EXPECT_EQ(recording->state(), RecordingState::StoppedPictureResized);
    EXPECT_EQ(recording->length(), length);
}

enum class Resize
{
    Narrower,
    Taller,
    ReplacedByAnotherSize,
};

struct ResizeCase
{
    std::string name;
    Resize resize;
};

void PrintTo(const ResizeCase &row, std::ostream *out)
{
    *out << row.name;
}

class PictureResizeTest : public RecordingFixture, public testing::WithParamInterface<ResizeCase>
{};

TEST_P(PictureResizeTest, StopsTheRecordingAtTheNextTickAndLosesNothing)
{
    startRecording();
    cut(4, 12, 3, 6);
    tick(Drips::Move);
    tick(Drips::Move);
    const milliseconds recorded = recording->length();
    Picture other = randomPicture(picture.width() + 2, picture.height(), 9);
    switch (GetParam().resize) {
    case Resize::Narrower:
        picture.setWidth(picture.width() - 1);
        break;
    case Resize::Taller:
        picture.setHeight(picture.height() + 1);
        break;
    case Resize::ReplacedByAnotherSize:
        recording->setPicture(other);
        break;
    }

    EXPECT_EQ(tick(Drips::Move), RecordingState::StoppedPictureResized);
    EXPECT_EQ(recording->length(), recorded);
    expectNotedFrames(finishAndDecode());
}

enum class FrameFault
{
    // No memory for the frame.
    OutOfMemory,
    // Anything else the encoder meets.
    EncoderError,
};

struct FailedFrameCase
{
    std::string name;
    FrameFault fault;
    // The frame that fails: 0 is the first frame, the picture at the start; n that of tick n.
    int frame;
    std::string message;
};

void PrintTo(const FailedFrameCase &row, std::ostream *out)
{
    *out << row.name;
}

class FailedFrameTest : public RecordingFixture, public testing::WithParamInterface<FailedFrameCase>
{};

// Every tick below changes the picture, so that the encoder's n-th frame is that of tick n.
TEST_P(FailedFrameTest, StopsTheRecordingAndKeepsEveryFrameBefore)
{
    constexpr int kTicksWithCuts = 8;
    constexpr int kFramesNoOneWaitsFor = 200;
    const FailedFrameCase &row = GetParam();
    RecordingSettings settings;
    settings.maxLagTicks = kPlentyOfTicks;
    settings.beforeEachFrame = [frames = 0, &row]() mutable {
        if (frames++ != row.frame) {
            return;
        }
        if (row.fault == FrameFault::OutOfMemory) {
            throw std::bad_alloc();
        }
        throw std::runtime_error("the encoder's own words");
    };
    startRecording(std::move(settings));
    RecordingState state = RecordingState::Recording;
    for (int i = 0; i < kTicksWithCuts && state == RecordingState::Recording; ++i) {
        cut(1 + i, 2 + i, 2, 0);
        state = tick();
    }
    // The encoding thread meets the failure in its own time; the ticks after it see it.
    for (int i = 0; i < kFramesNoOneWaitsFor && state == RecordingState::Recording; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
        state = tick();
    }

    ASSERT_EQ(state, RecordingState::Failed);
    ASSERT_TRUE(recording->failure());
    EXPECT_EQ(recording->failure()->what(), row.message);
    if (row.frame == 0) {
        // Without the picture at the start, nothing was recorded.
        try {
            recording->finish();
            ADD_FAILURE() << "finishing a recording without a first frame succeeded";
        } catch (const PictureError &error) {
            EXPECT_EQ(error.what(), row.message);
        }
        return;
    }
    const milliseconds length = row.frame * kBleedTick;
    EXPECT_EQ(recording->length(), length);
    const DecodedAnimation animation = finishAndDecode();
    EXPECT_EQ(recording->state(), RecordingState::Failed);
    EXPECT_EQ(recording->length(), length);
    EXPECT_EQ(animation.length(), length);
    noted = framesUpTo(noted, length);
    EXPECT_EQ(noted.size(), static_cast<std::size_t>(row.frame));
    expectNotedFrames(animation);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedFrameTest,
    testing::Values(
        FailedFrameCase{"NoMemoryAtTick5", FrameFault::OutOfMemory, 5, "メモリを確保できません"},
        FailedFrameCase{"EncoderErrorAtTick3", FrameFault::EncoderError, 3, "録画を圧縮できません"},
        FailedFrameCase{"NoMemoryAtTheLastTick", FrameFault::OutOfMemory, 8,
                        "メモリを確保できません"},
        FailedFrameCase{"NoMemoryForTheFirstFrame", FrameFault::OutOfMemory, 0,
                        "メモリを確保できません"}),
    RowName());

INSTANTIATE_TEST_SUITE_P(
    Resizes, PictureResizeTest,
    testing::Values(ResizeCase{"Narrower", Resize::Narrower}, ResizeCase{"Taller", Resize::Taller},
                    ResizeCase{"ReplacedByAnotherSize", Resize::ReplacedByAnotherSize}),
    RowName());

} // namespace
