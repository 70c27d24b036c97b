#include "windows/WindowCanvas.h"

#include "tests/windows/MainWindowFixture.h"

#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <vector>

namespace {

// Records the region of every paint the canvas receives.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *watched) { watched->installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        }
        return false;
    }
};

bool sameArea(const QRegion &a, const QRegion &b)
{
    return a.xored(b).isEmpty();
}

class Canvas : public MainWindowFixture
{
protected:
    // The tiles that hold the pixels, within the client area: what one update of them covers.
    QRegion tilesOf(std::initializer_list<QPoint> pixels) const
    {
        constexpr int side = WindowCanvas::kUpdateTile;
        QRegion tiles;
        for (const QPoint at : pixels) {
            tiles += QRect(at.x() / side * side, at.y() / side * side, side, side);
        }
        return tiles & window->canvas()->rect();
    }
};

TEST_F(Canvas, PixelsSetTogetherReachTheScreenInOnePaintOfTheTilesThatHoldThem)
{
    PaintRecorder recorder(window->canvas());
    // Scattered and out of order, as a tick's drips come, with one pixel set twice.
    const std::initializer_list<QPoint> pixels = {QPoint(200, 10),  QPoint(3, 150), QPoint(4, 150),
                                                  QPoint(100, 100), QPoint(3, 150), QPoint(5, 2)};
    for (const QPoint at : pixels) {
        window->canvas()->setPixel(at.x(), at.y(), kDefaultBleedColor);
    }
    showPending();

    ASSERT_EQ(recorder.regions.size(), 1u);
    EXPECT_TRUE(sameArea(recorder.regions.front(), tilesOf(pixels)));
    EXPECT_EQ(shownPixel(200, 10), kBleed);
    EXPECT_EQ(shownPixel(4, 150), kBleed);
    // The rest of a tile shows what it showed before.
    EXPECT_EQ(shownPixel(201, 10), kWhite);
}

TEST_F(Canvas, AMoveIsShownByOnePaintOfTheTilesOfItsTracedPixels)
{
    PaintRecorder recorder(window->canvas());
    press({30, 10});
    random.push(0, 5);
    move({35, 12});
    showPending();

    ASSERT_EQ(recorder.regions.size(), 1u);
    // Traced from (30, 10) towards (35, 12) across the edge between two tiles.
    EXPECT_TRUE(sameArea(
        recorder.regions.front(),
        tilesOf({QPoint(30, 10), QPoint(31, 10), QPoint(32, 11), QPoint(33, 11), QPoint(34, 12)})));
    EXPECT_EQ(shownPixel(34, 12), kBleed);
    release({35, 12});
}

TEST_F(Canvas, PixelPaintedOnTheCanvasAloneStaysWhenItsTileIsUpdatedAgainUntilTheRepaint)
{
    // Only the canvas gets this one; the picture keeps its white there.
    window->canvas()->setPixel(40, 40, kDefaultBleedColor);
    showPending();
    // A cut in the same tile paints both, and its update covers the first pixel again.
    drag({{42, 40}, {44, 40}});
    showPending();
    EXPECT_EQ(shownPixel(40, 40), kBleed);
    EXPECT_EQ(shownPixel(43, 40), kBleed);
    EXPECT_EQ(picturePixel(40, 40), kWhite);

    window->repaintNow();
    EXPECT_EQ(shownPixel(40, 40), kWhite);
    EXPECT_EQ(shownPixel(43, 40), kBleed);
}

TEST_F(Canvas, PixelPaintedAgainOnBothTargetsShowsItsNewColourAndKeepsItAfterTheRepaint)
{
    window->canvas()->setPixel(60, 60, kDefaultBleedColor);
    showPending();
    const TColor blue = colorFromRgb(0, 0, 255);
    window->canvas()->setPixel(60, 60, blue);
    window->picture().setPixel(60, 60, blue);
    showPending();
    EXPECT_EQ(shownPixel(60, 60), 0xff0000ffu);

    window->repaintNow();
    EXPECT_EQ(shownPixel(60, 60), 0xff0000ffu);
}

TEST_F(Canvas, DrawingThePictureCoversWhatWasPaintedOnTheCanvasAlone)
{
    window->canvas()->setPixel(5, 5, kDefaultBleedColor);
    showPending();
    // Set in the same handler as the drawing, before it.
    window->canvas()->setPixel(6, 5, kDefaultBleedColor);
    window->canvas()->drawPicture(window->picture());
    showPending();
    EXPECT_EQ(shownPixel(5, 5), kWhite);
    EXPECT_EQ(shownPixel(6, 5), kWhite);
}

TEST_F(Canvas, PixelsOutsideTheClientAreaAreIgnored)
{
    PaintRecorder recorder(window->canvas());
    const QSize client = window->clientSize();
    for (const QPoint at :
         {QPoint(-1, 0), QPoint(0, -1), QPoint(client.width(), 0), QPoint(0, client.height())}) {
        window->canvas()->setPixel(at.x(), at.y(), kDefaultBleedColor);
    }
    showPending();
    EXPECT_TRUE(recorder.regions.empty());
}

TEST_F(Canvas, OnlyARepaintRunsThePaintHandler)
{
    QSignalSpy paintHandlerRuns(window->canvas(), &WindowCanvas::paintRequested);
    window->canvas()->setPixel(7, 7, kDefaultBleedColor);
    showPending();
    EXPECT_EQ(paintHandlerRuns.count(), 0);

    window->repaintNow();
    EXPECT_EQ(paintHandlerRuns.count(), 1);
    // The picture never had the pixel, so the repaint takes it away.
    EXPECT_EQ(shownPixel(7, 7), kWhite);
}

TEST_F(Canvas, RepaintWhileHiddenPaintsNothing)
{
    QSignalSpy paintHandlerRuns(window->canvas(), &WindowCanvas::paintRequested);
    window->hide();
    window->repaintNow();
    EXPECT_EQ(paintHandlerRuns.count(), 0);
}

} // namespace
