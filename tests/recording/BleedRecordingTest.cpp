/*
 * Records a picture while it is cut and drips, then decodes the finished WebP animation and
 * compares its frames with the pictures noted along the way. The tests start a recording,
 * alternate cuts with ticks, and finish it; the Drips argument sets how the drips behave in a
 * tick. A tick lasts 100 ms and gives a new frame only if the picture changed, otherwise it
 * lengthens the frame before. The remaining tests cover progress reports, dropping and saving a
 * recording, and the picture sizes that are refused.
 */
#include "RecordingFixture.h"
#include "recording/RecordingFile.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

using std::chrono::milliseconds;

using BleedRecordingTest = RecordingFixture;

TEST_F(BleedRecordingTest, EveryTickIsAFrameShowingThePictureAtThatTick)
{
    startRecording();
    cut(3, 20, 4, 5);
    EXPECT_EQ(tick(Drips::Move), RecordingState::Recording);
    tick(Drips::EveryOther);
    tick(Drips::Move);
    cut(25, 33, 14, 2);
    tick(Drips::EveryOther);
    tick(Drips::Move);

    const DecodedAnimation animation = finishAndDecode();
    // The starting picture counts as well: one plus five ticks.
    EXPECT_EQ(noted.size(), 6u);
    expectNotedFrames(animation);
}

// The starting frame lasts until the first tick, 100 ms. The first move opens a frame that the two
// still ticks stretch to 300, and the second move opens one that a single still tick stretches to
// 200. Together that is 600 ms, one tick length for the start and one for each of the five ticks.
TEST_F(BleedRecordingTest, TicksThatChangeNothingLengthenTheFrameBefore)
{
    startRecording();
    cut(5, 15, 3, 3);
    tick(Drips::Move);
    tick(Drips::Stay);
    tick(Drips::Stay);
    tick(Drips::Move);
    tick(Drips::Stay);

    const DecodedAnimation animation = finishAndDecode();
    ASSERT_EQ(animation.frames.size(), 3u);
    EXPECT_EQ(animation.frames[0].duration, milliseconds(100));
    EXPECT_EQ(animation.frames[1].duration, milliseconds(300));
    EXPECT_EQ(animation.frames[2].duration, milliseconds(200));
    expectNotedFrames(animation);
}

TEST_F(BleedRecordingTest, OnlyTicksThatChangeNothingMakeOneFrameOfTheWholeLength)
{
    startRecording();
    for (int i = 0; i < 7; ++i) {
        tick();
    }
    // Seven ticks and the start make 8 * 100 ms. The length is already known while the recording
    // is still running.
    EXPECT_EQ(recording->length(), milliseconds(800));

    const DecodedAnimation animation = finishAndDecode();
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.frames[0].duration, milliseconds(800));
    expectNotedFrames(animation);
}

// Without any tick the starting picture still gets the length of one, so the file has no frame of
// zero duration.
TEST_F(BleedRecordingTest, ARecordingFinishedAtOnceShowsThePictureForOneTick)
{
    startRecording();
    const DecodedAnimation animation = finishAndDecode();
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.frames[0].duration, milliseconds(100));
    expectNotedFrames(animation);
}

// The cut comes after the first tick, so that tick only lengthens the starting frame to 200 ms,
// and the second tick shows the cut.
TEST_F(BleedRecordingTest, CutsBetweenTicksShowInTheNextTicksFrame)
{
    const std::vector<Pixel> before = pixelsOf(picture);
    startRecording();
    tick();
    cut(2, 30, 17, 0);
    const std::vector<Pixel> cutOpen = pixelsOf(picture);
    // If the cut had changed nothing, the comparisons of frames below would prove nothing, so the
    // test stops here.
    ASSERT_NE(cutOpen, before);
    tick();

    const DecodedAnimation animation = finishAndDecode();
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_TRUE(animation.frames[0].pixels == before);
    EXPECT_EQ(animation.frames[0].duration, milliseconds(200));
    EXPECT_TRUE(animation.frames[1].pixels == cutOpen);
    EXPECT_EQ(animation.frames[1].duration, milliseconds(100));
}

TEST_F(BleedRecordingTest, AReplacedPictureIsRecordedWholeAndPaintedFromThenOn)
{
    startRecording();
    cut(1, 9, 2, 2);
    tick(Drips::Move);
    // The new picture has the same size as the old one, since the frames of an animation share one
    // canvas.
    Picture other = randomPicture(picture.width(), picture.height(), 5);
    const std::vector<Pixel> before = pixelsOf(picture);
    // The fixture notes the picture that shown points to, so this has to change together with
    // setPicture(); otherwise the expected frames would come from the old picture.
    shown = &other;
    recording->setPicture(other);
    tick(Drips::Move);
    cut(10, 20, 6, 0);
    tick();

    // The tick and the cut after the replacement went to the new picture, so the old one is as it
    // was when it was replaced.
    EXPECT_EQ(pixelsOf(picture), before);
    const DecodedAnimation animation = finishAndDecode();
    EXPECT_EQ(noted.size(), 4u);
    expectNotedFrames(animation);
}

// Random pixels replace nearly all of the 200 x 150 = 30000 at once, in contrast to the few that a
// drip changes, and the decoded frame must still match exactly.
TEST_F(BleedRecordingTest, AFrameInWhichMostOfThePictureChangedIsExactToo)
{
    picture.setHeight(150);
    picture.setWidth(200);
    startRecording();
    cut(10, 150, 30, 3);
    tick(Drips::Move);
    Picture other = randomPicture(picture.width(), picture.height(), 6);
    shown = &other;
    recording->setPicture(other);
    tick(Drips::Move);
    tick(Drips::EveryOther);

    const DecodedAnimation animation = finishAndDecode();
    EXPECT_EQ(noted.size(), 4u);
    expectNotedFrames(animation);
}

TEST_F(BleedRecordingTest, APhotoStartsLossyAndItsDripsAreExact)
{
    picture = randomPicture(64, 48, 3);
    startRecording();
    const std::vector<Pixel> start = pixelsOf(picture);
    cut(10, 50, 20, 4);
    tick(Drips::Move);
    const std::vector<Pixel> cutAndDripped = pixelsOf(picture);

    const DecodedAnimation animation = finishAndDecode();
    ASSERT_EQ(animation.frames.size(), 2u);
    const std::vector<Pixel> &first = animation.frames[0].pixels;
    const std::vector<Pixel> &second = animation.frames[1].pixels;
    // Noise does not compress without loss: the first frame is lossy.
    EXPECT_NE(first, start);
    for (std::size_t i = 0; i < start.size(); ++i) {
        // Changes are judged against the original picture, not the lossy first frame. A changed
        // pixel must be exact; an unchanged one keeps its lossy value, so the second frame must
        // not repaint or shift it.
        if (cutAndDripped[i] != start[i]) {
            EXPECT_EQ(second[i], cutAndDripped[i]) << "changed pixel " << i;
        } else {
            EXPECT_EQ(second[i], first[i]) << "unchanged pixel " << i;
        }
    }
}

TEST_F(BleedRecordingTest, APhotoInWhichNothingMovedIsOneLossyFrameOfTheWholeLength)
{
    picture = randomPicture(64, 48, 4);
    startRecording();
    for (int i = 0; i < 4; ++i) {
        tick();
    }

    const DecodedAnimation animation = finishAndDecode();
    // Even with a single frame the file must remain an animation, since that is where the duration
    // of 500 ms, four ticks and the start, is kept.
    EXPECT_TRUE(animation.isAnimation);
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.frames[0].duration, milliseconds(500));
    EXPECT_NE(animation.frames[0].pixels, pixelsOf(picture));
}

TEST_F(BleedRecordingTest, ProgressGoesFromNothingToAllOnTheCallingThread)
{
    startRecording();
    for (int i = 0; i < 5; ++i) {
        // Each round cuts further to the right, starting at 0, 5, 10, 15 and 20, so there are
        // several changed pictures to encode.
        cut(i * 5, i * 5 + 4, 12, 0);
        tick();
    }
    std::vector<double> reported;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    const AnimationBytes file = recording->finish([&](double done) {
        reported.push_back(done);
        // Once a report has come from another thread the flag stays set, so a single stray call is
        // enough to fail the test.
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });

    EXPECT_FALSE(elsewhere);
    ASSERT_GE(reported.size(), 2u);
    EXPECT_EQ(reported.front(), 0.0);
    EXPECT_EQ(reported.back(), 1.0);
    // Equal neighbours count as sorted, so progress may repeat a value but not fall back.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    expectNotedFrames(decodeAnimation(file));
}

TEST_F(BleedRecordingTest, ADroppedRecordingLeavesEveryCutOnThePicture)
{
    startRecording();
    cut(3, 30, 5, 3);
    tick(Drips::Move);
    tick(Drips::Move);
    const std::vector<Pixel> cutAndDripped = pixelsOf(picture);
    // The engine gets the picture as its target before the recording is destroyed, so it is not
    // left painting through an object that is gone.
    engine.setPictureTarget(&picture);
    recording.reset();
    EXPECT_EQ(pixelsOf(picture), cutAndDripped);
    // A pixel of the cut or its drips is checked by colour too, because comparing two snapshots
    // alone would also pass if neither held a cut.
    EXPECT_EQ(picture.pixel(3, 7), pixelFromColor(kDefaultBleedColor));
}

// Saving must write the bytes from finish() as they are, with nothing added or encoded again.
TEST_F(BleedRecordingTest, ASavedRecordingHoldsTheFinishedBytes)
{
    startRecording();
    cut(3, 30, 5, 1);
    tick(Drips::Move);
    const AnimationBytes file = recording->finish();
    const TempFolder folder;
    const std::string fileName = folder.file("bleeding.webp");
    saveRecording(file, fileName);
    EXPECT_EQ(readFileBytes(fileName), bytesOf(file));
}

// The longest side of a lossy WebP frame, whose width and height are 14-bit fields (RFC 6386,
// section 9.1); libwebp takes it for every frame.
constexpr int kLongestWebPSide = 16383;

// The last size that is accepted: 16383 x 1 records normally, while the rows below expect 16384 to
// be refused.
TEST_F(BleedRecordingTest, APictureWithTheLongestSideWebPHoldsIsRecorded)
{
    picture.setHeight(1);
    picture.setWidth(kLongestWebPSide);
    startRecording();
    cut(100, 200, 0, 0);
    tick();
    expectNotedFrames(finishAndDecode());
}

// A picture size that cannot be recorded and the message expected for it.
struct RefusedCase
{
    std::string name;
    int width;
    int height;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and names the row in a failure; without it
// the row would be printed as raw bytes.
void PrintTo(const RefusedCase &row, std::ostream *out)
{
    *out << row.name;
}

class RefusedPictureTest : public testing::TestWithParam<RefusedCase>
{};

TEST_P(RefusedPictureTest, RecordingItFailsWithTheMessageTheUserSees)
{
    Picture picture;
    picture.setHeight(GetParam().height);
    picture.setWidth(GetParam().width);
    // Constructing the recording is enough to fail, so the user hears of it at the start and not
    // after a whole recording.
    EXPECT_EQ(failureOf([&] { BleedRecording recording(picture); }), GetParam().message);
}

const std::string kTooLongSide = "画像が大きすぎて録画できません: 一辺は 16383 ピクセルまでです";

// A height without a width counts as empty, just like no size at all. 16384 is 2^14, one more than
// 14 bits hold, and it is tried on each side in turn, with the other side at 1 so that only the
// length can be the reason.
INSTANTIATE_TEST_SUITE_P(Pictures, RefusedPictureTest,
                         testing::Values(RefusedCase{"Empty", 0, 0, "空の画像は録画できません"},
                                         RefusedCase{"NoWidth", 0, 10, "空の画像は録画できません"},
                                         RefusedCase{"WiderThanWebPHolds", 16384, 1, kTooLongSide},
                                         RefusedCase{"TallerThanWebPHolds", 1, 16384,
                                                     kTooLongSide}),
                         RowName());

} // namespace
