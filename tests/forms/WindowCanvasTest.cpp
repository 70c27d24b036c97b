/*
 * Checks how WindowCanvas turns changed pixels into paints on the screen. An event filter notes
 * the region of the paints, and a signal spy counts paintRequested. Pixels set directly or traced
 * by a mouse move are expected in a single paint of just those pixels once showPending() has run.
 * A repaint takes the other path: it emits paintRequested, shows the picture again, and does
 * neither while the window is hidden.
 */
#include "forms/WindowCanvas.h"

#include "MainWindowFixture.h"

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
    // The recorder needs no explicit removal at the end of a test: Qt drops an event filter when
    // the filter object is destroyed.
    explicit PaintRecorder(QWidget *watched) { watched->installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        }
        // False lets the event go on to the canvas; true would swallow the paint, and the pixel
        // checks would read a screen that was not updated.
        return false;
    }
};

bool sameArea(const QRegion &a, const QRegion &b)
{
    // The symmetric difference is empty exactly when both regions cover the same pixels, however
    // each is split into rectangles.
    return a.xored(b).isEmpty();
}

class Canvas : public MainWindowFixture
{};

TEST_F(Canvas, PixelsSetTogetherReachTheScreenInOnePaintOfExactlyThosePixels)
{
    PaintRecorder recorder(window->canvas());
    QRegion expected;
    // Scattered and out of order, as a tick's drips come, with one pixel set twice.
    for (const QPoint at : {QPoint(200, 10), QPoint(3, 150), QPoint(4, 150), QPoint(100, 100),
                            QPoint(3, 150), QPoint(5, 2)}) {
        window->canvas()->setPixel(at.x(), at.y(), kDefaultBleedColor);
        // A union does not grow when (3, 150) comes a second time, so six calls give an expected
        // area of five pixels.
        expected += QRect(at, QSize(1, 1));
    }
    showPending();

    ASSERT_EQ(recorder.regions.size(), 1u);
    EXPECT_TRUE(sameArea(recorder.regions.front(), expected));
    EXPECT_EQ(shownPixel(200, 10), kBleed);
    EXPECT_EQ(shownPixel(4, 150), kBleed);
}

TEST_F(Canvas, AMoveIsShownByOnePaintOfItsTracedPixels)
{
    PaintRecorder recorder(window->canvas());
    press({10, 10});
    random.push(0, 5);
    move({15, 12});
    showPending();

    ASSERT_EQ(recorder.regions.size(), 1u);
    QRegion traced;
    // Five columns for a drop of two rows: y runs 10, 10.4, 10.8, 11.2, 11.6 and rounds to 10, 10,
    // 11, 11, 12. The end point (15, 12) is not part of this paint.
    for (const QPoint at :
         {QPoint(10, 10), QPoint(11, 10), QPoint(12, 11), QPoint(13, 11), QPoint(14, 12)}) {
        traced += QRect(at, QSize(1, 1));
    }
    EXPECT_TRUE(sameArea(recorder.regions.front(), traced));
    release({15, 12});
}

TEST_F(Canvas, PixelsOutsideTheClientAreaAreIgnored)
{
    PaintRecorder recorder(window->canvas());
    const QSize client = window->clientSize();
    // Columns run from 0 to width - 1 and rows from 0 to height - 1, so the width and height
    // themselves are the first positions outside.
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
