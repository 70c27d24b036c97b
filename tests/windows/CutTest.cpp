/*
 * Sends mouse presses, moves and releases to a shown main window and checks what the cut leaves in
 * three places: the pixels on the screen, the pixels of the picture, and the engine's store of cut
 * points. A press anchors the cut, a move cuts the pixels from the last point up to the pointer
 * but not the pointer's own, and a release ends it. Random draws are queued before a move that
 * cuts, in the number of pixels it will cut, and showPending() comes before the screen is read.
 */
#include "tests/support/RowName.h"
#include "tests/windows/MainWindowFixture.h"
#include "windows/WindowCanvas.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <string>

namespace {

class Cutting : public MainWindowFixture
{
protected:
    QCursor knife(Knife which) const { return window->knifeCursors().cursor(which); }
    QCursor cursorNow() const { return window->canvas()->cursor(); }
};

TEST_F(Cutting, DragPaintsTheTracedPixelsOnTheWindowAndThePicture)
{
    press({10, 10});
    // The count matches the three pixels the next move cuts; it has to be queued first because the
    // draws happen while the move is handled.
    random.push(0, 3);
    move({13, 11});
    showPending();

    // The line from (10, 10) towards (13, 11), the pointer's own pixel left out.
    for (const QPoint cut : {QPoint(10, 10), QPoint(11, 10), QPoint(12, 11)}) {
        // Over three columns the line falls by one row: at x = 11 it is a third of a row down and
        // stays on 10, at x = 12 two thirds and rounds to 11.
        EXPECT_EQ(shownPixel(cut.x(), cut.y()), kBleed) << cut.x() << "," << cut.y();
        EXPECT_EQ(picturePixel(cut.x(), cut.y()), kBleed) << cut.x() << "," << cut.y();
    }
    EXPECT_EQ(shownPixel(13, 11), kWhite);
    EXPECT_EQ(picturePixel(13, 11), kWhite);
    EXPECT_EQ(shownPixel(11, 11), kWhite);
}

// A press does enter its point in the store, at cutIndex, but with no drip steps left, so nothing
// is painted and nothing would drip from it later.
TEST_F(Cutting, PressAndReleaseWithoutMovingPaintNothing)
{
    press({20, 20});
    release({20, 20});
    showPending();
    EXPECT_EQ(shownPixel(20, 20), kWhite);
    EXPECT_EQ(picturePixel(20, 20), kWhite);
    const CutPointStore &store = window->engine().store;
    EXPECT_EQ(store.cutX[store.cutIndex], 20);
    EXPECT_EQ(store.dripLeft[store.cutIndex], 0);
}

struct ButtonRow
{
    std::string name;
    Qt::MouseButton button;
};

class CuttingWithEachButton : public Cutting, public testing::WithParamInterface<ButtonRow>
{};

// From (30, 40) to (30, 42) two pixels are cut, at y = 40 and 41, hence two queued draws. The
// cursor is read before the press, during the cut and after the release.
TEST_P(CuttingWithEachButton, CutsAndShowsThePressedKnifeUntilRelease)
{
    const Qt::MouseButton button = GetParam().button;
    EXPECT_EQ(cursorNow(), knife(Knife::Resting));
    press({30, 40}, button);
    EXPECT_EQ(cursorNow(), knife(Knife::Pressed));
    random.push(0, 2);
    move({30, 42});
    showPending();
    EXPECT_EQ(shownPixel(30, 41), kBleed);
    EXPECT_EQ(picturePixel(30, 41), kBleed);
    release({30, 42}, button);
    EXPECT_EQ(cursorNow(), knife(Knife::Resting));
    EXPECT_FALSE(window->engine().store.isCutting);
}

INSTANTIATE_TEST_SUITE_P(Buttons, CuttingWithEachButton,
                         testing::Values(ButtonRow{"left", Qt::LeftButton},
                                         ButtonRow{"right", Qt::RightButton},
                                         ButtonRow{"middle", Qt::MiddleButton}),
                         RowName());

// There is one cutting state for the window, not one per button, so the right button's release
// also ends what the left button began.
TEST_F(Cutting, ReleaseOfAnyButtonEndsTheCutWhileAnotherIsStillHeld)
{
    press({5, 5}, Qt::LeftButton);
    press({5, 5}, Qt::RightButton);
    release({5, 5}, Qt::RightButton);
    EXPECT_EQ(cursorNow(), knife(Knife::Resting));
    EXPECT_FALSE(window->engine().store.isCutting);
    // Moves with the left button still held cut nothing now.
    move({40, 6});
    release({40, 6}, Qt::LeftButton);
    showPending();
    EXPECT_EQ(picturePixel(20, 6), kWhite);
}

TEST_F(Cutting, MovesOutsideTheWindowKeepComingWhileAButtonIsHeld)
{
    press({5, 8});
    // From x = 5 towards x = -20 the cut covers 5 down to -19, which makes 25 pixels.
    random.push(0, 25);
    move({-20, 8});
    const CutPointStore &store = window->engine().store;
    // Points outside the window are stored unclipped. The last one is -19 because the pointer's
    // own pixel is left out; just x = 0 to 5 can be seen and is checked below.
    EXPECT_EQ(store.cutX[store.cutIndex], -19);
    EXPECT_EQ(store.cutY[store.cutIndex], 8);
    release({-20, 8});
    EXPECT_FALSE(store.isCutting);
    showPending();
    for (int x = 0; x <= 5; ++x) {
        EXPECT_EQ(shownPixel(x, 8), kBleed) << x;
        EXPECT_EQ(picturePixel(x, 8), kBleed) << x;
    }
}

TEST_F(Cutting, MovesWithoutAButtonReachTheHandler)
{
    // A cut that no release ended goes on with the next move, button or not.
    window->FormMouseDown(50, 50);
    random.push(0, 4);
    move({54, 50});
    showPending();
    EXPECT_EQ(picturePixel(53, 50), kBleed);
    EXPECT_EQ(shownPixel(53, 50), kBleed);
}

TEST_F(Cutting, SecondPressOfADoubleClickIsAPressToo)
{
    // Qt delivers the second press of a double click as a double-click event only.
    const QPoint second(70, 60);
    QMouseEvent secondPress(QEvent::MouseButtonDblClick, second,
                            window->canvas()->mapToGlobal(second), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(window->canvas(), &secondPress);
    const CutPointStore &store = window->engine().store;
    EXPECT_TRUE(store.isCutting);
    EXPECT_EQ(store.currentPoint(), (CutPoint{70, 60}));
    EXPECT_EQ(cursorNow(), knife(Knife::Pressed));
    release(second);
}

TEST_F(Cutting, DoubleClickLeavesTheCutAnchoredAndEnded)
{
    // The event goes to the native window, not to the canvas, so the point is first mapped from
    // canvas to window coordinates. The double click ends with a release, which must leave the cut
    // ended at its anchor.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                       window->canvas()->mapTo(window.get(), QPoint(80, 20)));
    const CutPointStore &store = window->engine().store;
    EXPECT_FALSE(store.isCutting);
    EXPECT_EQ(store.currentPoint(), (CutPoint{80, 20}));
    EXPECT_EQ(cursorNow(), knife(Knife::Resting));
}

TEST_F(Cutting, KnifeCursorsAreTheResourcesWithTheirHotspots)
{
    const QCursor resting = knife(Knife::Resting);
    const QCursor pressed = knife(Knife::Pressed);
    EXPECT_EQ(resting.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(pressed.pixmap().size(), QSize(32, 32));
    // In a 32 by 32 picture, (0, 31) is the bottom left corner; the pressed knife's point is on
    // the same row, four pixels further right.
    EXPECT_EQ(resting.hotSpot(), QPoint(0, 31));
    EXPECT_EQ(pressed.hotSpot(), QPoint(4, 31));
    EXPECT_NE(resting, pressed);
}

} // namespace
