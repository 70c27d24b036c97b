/*
 * Changes the main window's client size and then compares two things: the picture the window holds
 * and the pixels it shows. Sizes are set through resizeClient, which runs the event loop so that
 * the resize has been handled before a test reads anything. With the sizeable border the picture
 * follows the client area; with the single border it keeps its size while the client area changes
 * around it.
 */
#include "tests/windows/MainWindowFixture.h"
#include "windows/WindowCanvas.h"

#include <QCoreApplication>

namespace {

class Resizing : public MainWindowFixture
{
protected:
    void resizeClient(QSize size)
    {
        window->setClientSize(size);
        QCoreApplication::processEvents();
        showPending();
        // A failed assertion ends only this helper; the calling test still goes on.
        ASSERT_EQ(window->clientSize(), size);
    }
    QSize pictureSize() const { return {window->picture().width(), window->picture().height()}; }
};

TEST_F(Resizing, ClientSizeCanBeSetExactly)
{
    resizeClient({300, 200});
    EXPECT_EQ(pictureSize(), QSize(300, 200));
}

TEST_F(Resizing, EnlargingKeepsTheCutAndAddsWhite)
{
    resizeClient({300, 200});
    // The cut lies close to the old right and bottom edges. Stretching the picture instead of
    // extending it would move x = 290 to about 483.
    drag({{290, 190}, {298, 190}});
    resizeClient({500, 400});

    EXPECT_EQ(pictureSize(), QSize(500, 400));
    for (int x = 290; x < 298; ++x) {
        EXPECT_EQ(picturePixel(x, 190), kBleed) << x;
        EXPECT_EQ(shownPixel(x, 190), kBleed) << x;
    }
    for (const QPoint added : {QPoint(300, 190), QPoint(499, 399), QPoint(100, 300)}) {
        EXPECT_EQ(picturePixel(added.x(), added.y()), kWhite);
        EXPECT_EQ(shownPixel(added.x(), added.y()), kWhite);
    }
}

TEST_F(Resizing, ShrinkingCropsAndEnlargingAgainBringsWhite)
{
    resizeClient({300, 200});
    drag({{250, 100}, {260, 100}});
    resizeClient({200, 200});
    EXPECT_EQ(pictureSize(), QSize(200, 200));
    resizeClient({300, 200});
    // x = 255 was cut before the picture shrank to 200 columns, so white here shows that cropped
    // pixels do not come back.
    EXPECT_EQ(picturePixel(255, 100), kWhite);
    EXPECT_EQ(shownPixel(255, 100), kWhite);
}

TEST_F(Resizing, FixedFrameKeepsThePictureWhateverTheClientSize)
{
    resizeClient({300, 200});
    window->setBorderStyle(TfrmMain::BorderStyle::bsSingle);
    resizeClient({350, 260});
    EXPECT_EQ(pictureSize(), QSize(300, 200));
    // The frame holds the window at its size (the file command tests check every size hint).
    EXPECT_EQ(window->minimumSize(), window->size());

    window->setBorderStyle(TfrmMain::BorderStyle::bsSizeable);
    EXPECT_NE(window->minimumSize(), window->size());
    resizeClient({320, 240});
    EXPECT_EQ(pictureSize(), QSize(320, 240));
}

TEST_F(Resizing, PixelOutsideThePictureShowsUntilTheNextRepaint)
{
    resizeClient({300, 200});
    window->setBorderStyle(TfrmMain::BorderStyle::bsSingle);
    resizeClient({400, 300});
    // Beyond the picture the client area shows white.
    EXPECT_EQ(shownPixel(350, 250), kWhite);

    drag({{340, 250}, {345, 250}});
    showPending();
    EXPECT_EQ(shownPixel(342, 250), kBleed);
    EXPECT_EQ(shownPixel(340, 250), kBleed);

    window->repaintNow();
    EXPECT_EQ(shownPixel(342, 250), kWhite);
    EXPECT_EQ(shownPixel(340, 250), kWhite);
}

} // namespace
