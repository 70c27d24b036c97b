/*
 * Checks how the window's client area, its fixed frame and the picture behave as the window is
 * maximised, minimised and restored. One fixture starts every test with a 300 by 200 picture
 * already open, while the other leaves opening to the test, so that it can happen in a maximised
 * window. Both change state through a helper that lets Qt deliver the resulting events and then
 * shows what is pending, so the checks after it see the settled window.
 */
#include "tests/windows/FileCommandsFixture.h"
#include "windows/WindowCanvas.h"

#include <QCoreApplication>
#include <QWindow>

namespace {

class PictureSizeMode : public FileCommandsFixture
{
protected:
    void SetUp() override
    {
        FileCommandsFixture::SetUp();
        fileName = folder.writePicture(QStringLiteral("pattern.bmp"), {300, 200});
        open(fileName);
        // A fatal failure here keeps the test body from running, so the tests can take a client
        // area exactly as large as the picture for granted.
        ASSERT_EQ(window->clientSize(), QSize(300, 200));
    }
    void setState(Qt::WindowStates state)
    {
        window->setWindowState(state);
        QCoreApplication::processEvents();
        showPending();
    }

    QString fileName;
};

TEST_F(PictureSizeMode, MaximisingShowsWhiteBeyondThePictureAndRestoringBringsTheFrameBack)
{
    setState(Qt::WindowMaximized);
    const QSize client = window->clientSize();
    // The points probed below lie inside the client area only if it is larger than the picture
    // both ways.
    ASSERT_GT(client.width(), 300);
    ASSERT_GT(client.height(), 200);

    EXPECT_EQ(pictureSize(), QSize(300, 200));
    const QImage opened = BitmapFolder::load(fileName);
    const QImage screen = shown();
    EXPECT_EQ(screen.copy(0, 0, 300, 200), opened);
    // Picture columns run from 0 to 299 and rows from 0 to 199, so the first two points are just
    // past the right and bottom edges; the third is the client area's last pixel.
    for (const QPoint beyond :
         {QPoint(300, 0), QPoint(0, 200), QPoint(client.width() - 1, client.height() - 1)}) {
        EXPECT_EQ(screen.pixel(beyond), kWhite) << beyond.x() << "," << beyond.y();
    }

    setState(Qt::WindowNoState);
    EXPECT_EQ(window->clientSize(), QSize(300, 200));
    EXPECT_TRUE(frameIsFixed());
    EXPECT_EQ(pictureCopy(), opened);
}

TEST_F(PictureSizeMode, MinimisingAndRestoringKeepsThePictureWhole)
{
    // Cutting first makes the picture differ from its file, so a reload on restoring would not
    // pass for keeping it.
    drag({{10, 20}, {30, 20}});
    const QImage carved = pictureCopy();

    setState(Qt::WindowMinimized);
    setState(Qt::WindowNoState);

    EXPECT_EQ(pictureCopy(), carved);
    EXPECT_EQ(window->clientSize(), QSize(300, 200));
}

TEST_F(PictureSizeMode, CutsBeyondThePictureShowButAreNotKept)
{
    setState(Qt::WindowMaximized);
    drag({{310, 210}, {320, 210}});
    showPending();
    EXPECT_EQ(shownPixel(315, 210), kBleed);
    EXPECT_EQ(pictureSize(), QSize(300, 200));

    // A full repaint draws from the picture, which has no pixel at (315, 210), so the cut shown
    // there gives way to white.
    window->repaintNow();
    EXPECT_EQ(shownPixel(315, 210), kWhite);
}

// A window that fills the screen has the size the window system gave it: some insist on it (a
// Wayland compositor ends a client whose maximised window is of another size). Open then fits the
// frame to the picture once the window is restored.
class MaximisedWindow : public FileCommandsFixture
{
protected:
    void setState(Qt::WindowStates state)
    {
        window->setWindowState(state);
        QCoreApplication::processEvents();
        showPending();
    }
};

TEST_F(MaximisedWindow, OpenKeepsTheScreensSizeAndFitsTheFrameOnceRestored)
{
    setState(Qt::WindowMaximized);
    const QSize maximised = window->size();
    const QString fileName = folder.writePicture(QStringLiteral("pattern.bmp"), {300, 200});

    open(fileName);

    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->size(), maximised);
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so a frame fixed to 300 by 200 while maximised
    // would fail here.
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(pictureSize(), QSize(300, 200));
    EXPECT_EQ(shown().copy(0, 0, 300, 200), BitmapFolder::load(fileName));

    setState(Qt::WindowNoState);
    EXPECT_EQ(window->clientSize(), QSize(300, 200));
    EXPECT_TRUE(frameIsFixed());
}

} // namespace
