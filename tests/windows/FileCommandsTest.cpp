/*
 * Runs Open, Save and New with scripted dialogs and checks the picture, the screen, the frame and
 * the bleeding afterwards. Two states matter throughout: picture-size mode with a fixed frame,
 * which Open enters and New leaves, and the engine's drips, which outlive an Open but not a New. A
 * dialog's answer is set before the command is chosen, and a dialog left without one counts as
 * cancelled. Draws are queued before each tick that is to move drips, one for each dripping pixel.
 */
#include "tests/support/RowName.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QScreen>
#include <QTimer>
#include <string>

namespace {

class FileCommands : public FileCommandsFixture
{};

struct CancelRow
{
    std::string name;
    const char *item;
};

class CancelledCommand : public FileCommandsFixture, public testing::WithParamInterface<CancelRow>
{};

TEST_P(CancelledCommand, ChangesNothingButPausesTheBleedingAndRepaints)
{
    drag({{20, 30}, {25, 30}}, 3);
    const QImage before = pictureCopy();
    const QSize outer = window->size();
    markScreen();
    // Starts as true so that the check below fails if the callback never runs.
    bool bleedingWhileOpen = true;
    // Both dialogs get the callback because the row decides which one opens; the sum of their runs
    // then proves that just one did.
    for (ScriptedFileDialog *dialog : {&openDialog, &saveDialog}) {
        dialog->whileOpen([&] { bleedingWhileOpen = bleedTimer()->isActive(); });
    }

    choose(GetParam().item);

    EXPECT_EQ(openDialog.runs() + saveDialog.runs(), 1);
    EXPECT_FALSE(bleedingWhileOpen);
    EXPECT_TRUE(bleedTimer()->isActive());
    // The marker was on the screen alone, so white here means that the window was repainted from
    // the picture.
    EXPECT_EQ(shownPixel(kMarker.x(), kMarker.y()), kWhite);
    EXPECT_EQ(shownPixel(22, 30), kBleed);
    EXPECT_EQ(pictureCopy(), before);
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_EQ(window->size(), outer);
    EXPECT_TRUE(reports.empty());
    // The drips go on where they were.
    random.push(0, 5);
    tick();
    showPending();
    EXPECT_EQ(picturePixel(22, 31), kBleed);
}

TEST_P(CancelledCommand, LeavesTheBleedingPausedWhileNothingDrips)
{
    drag({{20, 30}, {25, 30}}); // one drip step each
    // Uses up the single step of all five pixels, so the command starts with nothing dripping and
    // must not restart the timer when its dialog closes.
    random.push(0, 5);
    tick();
    ASSERT_FALSE(window->engine().store.isDripping());

    choose(GetParam().item);

    EXPECT_FALSE(bleedTimer()->isActive());
    // The next cut that drips starts the bleeding again.
    drag({{40, 30}, {41, 30}}, 2);
    EXPECT_TRUE(bleedTimer()->isActive());
}

const CancelRow kCancelRows[] = {{"Open", "mnOpen"}, {"Save", "mnSave"}};
INSTANTIATE_TEST_SUITE_P(Items, CancelledCommand, testing::ValuesIn(kCancelRows), RowName());

TEST_F(FileCommands, OpenFitsTheClientAreaToThePictureAndFixesTheFrame)
{
    const QString fileName = folder.writePicture(QStringLiteral("pattern.bmp"), {300, 200});
    markScreen();

    open(fileName);

    expectOpened(fileName, QSize(300, 200));
}

TEST_F(FileCommands, OpeningAnotherPictureRefitsTheFixedFrame)
{
    open(folder.writePicture(QStringLiteral("wide.bmp"), {300, 200}));
    // The second picture is narrower and taller than the first, so the frame fixed for 300 by 200
    // has to give way in both directions before it is fixed again.
    open(folder.writePicture(QStringLiteral("tall.bmp"), {150, 260}));

    EXPECT_EQ(window->clientSize(), QSize(150, 260));
    EXPECT_EQ(pictureSize(), QSize(150, 260));
    EXPECT_TRUE(frameIsFixed());
}

// A picture larger than the screen's free area opens in a window that fits that area, whose
// frame stays on the screen: it shows the picture's top left and keeps the rest, which Save writes
// whole. New gives back a window that fits too.
TEST_F(FileCommands, PictureLargerThanTheScreenOpensInAWindowThatFits)
{
    const QSize available = window->screen()->availableGeometry().size();
    // Measured from the screen the test runs on, so the picture is too large in both directions
    // whatever that screen's size.
    const QSize large = available + QSize(700, 500);
    const QString fileName = folder.writePicture(QStringLiteral("large.bmp"), large);

    open(fileName);

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(pictureSize(), large);
    EXPECT_LE(window->frameGeometry().width(), available.width());
    EXPECT_LE(window->frameGeometry().height(), available.height());
    EXPECT_TRUE(frameIsFixed());
    const QImage opened = BitmapFolder::load(fileName);
    // The window shows a part of the picture, so the screen is compared with the top left piece of
    // the client area's size. expectOpened() cannot be used here, as it expects the whole file on
    // the screen.
    EXPECT_EQ(shown(), opened.copy(QRect(QPoint(0, 0), window->clientSize())));

    const QString saved = folder.path(QStringLiteral("saved.bmp"));
    saveDialog.confirm(saved);
    choose("mnSave");
    // Shows that fitting the window did not crop the picture: the saved file has the hidden part
    // too.
    EXPECT_EQ(BitmapFolder::load(saved), opened);

    choose("mnNew");
    EXPECT_LE(window->frameGeometry().width(), available.width());
    EXPECT_LE(window->frameGeometry().height(), available.height());
    EXPECT_EQ(pictureSize(), window->clientSize());
}

TEST_F(FileCommands, DripUnderWayKeepsDrippingOntoTheOpenedPicture)
{
    drag({{10, 20}, {13, 20}}, 3);
    const QString fileName = folder.writePicture(QStringLiteral("pattern.bmp"), {300, 200});
    open(fileName);
    // The pattern read from the file serves as the reference: where no drip has passed, the
    // picture must still equal it.
    const QImage opened = BitmapFolder::load(fileName);
    // The cut itself belonged to the picture that was replaced.
    EXPECT_EQ(picturePixel(11, 20), opened.pixel(11, 20));

    random.push(0, 3);
    tick();
    showPending();
    for (int x = 10; x <= 12; ++x) {
        EXPECT_EQ(picturePixel(x, 21), kBleed) << x;
        EXPECT_EQ(shownPixel(x, 21), kBleed) << x;
        // One tick is one step: the drips that began on row 20 reach row 21, and row 22 is still
        // the opened picture.
        EXPECT_EQ(picturePixel(x, 22), opened.pixel(x, 22)) << x;
    }
}

TEST_F(FileCommands, NewAfterOpenFreesTheFrameAndStopsEveryDrip)
{
    drag({{10, 20}, {13, 20}}, 5);
    open(folder.writePicture(QStringLiteral("pattern.bmp"), {300, 200}));
    // Counts the draws made so far. If a drip survived New, the tick below would draw for it and
    // the count would grow.
    const auto draws = random.bounds().size();

    choose("mnNew");

    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_FALSE(frameIsFixed());
    EXPECT_EQ(pictureSize(), window->clientSize());
    const QImage screen = shown();
    for (int y = 0; y < pictureSize().height(); ++y) {
        for (int x = 0; x < pictureSize().width(); ++x) {
            ASSERT_EQ(picturePixel(x, y), kWhite) << x << "," << y;
            ASSERT_EQ(screen.pixel(x, y), kWhite) << x << "," << y;
        }
    }
    // No slot has a drip left: a tick draws nothing, and the ticks stop until the next cut.
    ASSERT_TRUE(bleedTimer()->isActive());
    tick();
    EXPECT_EQ(random.bounds().size(), draws);
    EXPECT_EQ(openDialog.runs(), 1);
    EXPECT_FALSE(bleedTimer()->isActive());

    // The picture follows the window again.
    window->setClientSize({320, 240});
    showPending();
    EXPECT_EQ(pictureSize(), QSize(320, 240));
}

TEST_F(FileCommands, SaveRightAfterStartWritesAWhitePictureOfTheClientSizeWithItsCuts)
{
    drag({{40, 50}, {44, 50}});
    const QString fileName = folder.path(QStringLiteral("carved.bmp"));
    saveDialog.confirm(fileName);

    choose("mnSave");

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    const QImage saved = BitmapFolder::load(fileName);
    ASSERT_EQ(saved.size(), window->clientSize());
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 0; x < saved.width(); ++x) {
            // The drag from x = 40 to 44 cuts 40 to 43, as the pointer's own pixel is left out.
            // All other pixels must be white, which also rules out drips in the saved file.
            const bool cut = y == 50 && x >= 40 && x < 44;
            ASSERT_EQ(saved.pixel(x, y), cut ? kBleed : kWhite) << x << "," << y;
        }
    }
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_TRUE(bleedTimer()->isActive());
}

TEST_F(FileCommands, SavedPictureOpensAgainAsItWas)
{
    open(folder.writePicture(QStringLiteral("pattern.bmp"), {61, 47}));
    drag({{5, 6}, {30, 40}});
    // Copied before saving, and New then wipes the window's picture, so the equality at the end
    // can come from the saved file alone.
    const QImage carved = pictureCopy();
    const QString fileName = folder.path(QStringLiteral("carved.bmp"));
    saveDialog.confirm(fileName);
    choose("mnSave");

    choose("mnNew");
    open(fileName);

    EXPECT_EQ(pictureCopy(), carved);
    EXPECT_TRUE(reports.empty());
}

} // namespace
