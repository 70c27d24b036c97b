/*
 * Drives the File commands of a shown window the way a user would and waits until their effects
 * have settled. choose() triggers a menu item, runs queued events and then waits in
 * waitForPicture() for a picture still being read; open() and drop() end in the same wait. So a
 * test can check the picture, the screen and the reports as soon as a helper returns. Errors go to
 * the reports list instead of a box from SetUp() until TearDown().
 */
#include "tests/windows/FileCommandsFixture.h"

#include "windows/ErrorGuard.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

void FileCommandsFixture::SetUp()
{
    // The window must exist first, because the reporter reads its bleeding timer and its screen.
    MainWindowFixture::SetUp();
    ErrorGuard::setReporter([this](const QString &message) {
        // The state is noted at the moment of the report; read after the command, it would show
        // what the window did next.
        reports.push_back(
            {message, bleedTimer()->isActive(), shownPixel(kMarker.x(), kMarker.y())});
    });
}

void FileCommandsFixture::TearDown()
{
    // The installed reporter refers to this fixture, so it is replaced before anything of the
    // fixture is torn down.
    ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
    MainWindowFixture::TearDown();
}

void FileCommandsFixture::choose(const char *item)
{
    window->findChild<QAction *>(QString::fromLatin1(item))->trigger();
    QCoreApplication::processEvents();
    waitForPicture();
}

void FileCommandsFixture::waitForPicture()
{
    // A picture of a foreign format is read by the decoding helper while the window goes on.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isLoadingPicture(); }));
    QCoreApplication::processEvents();
    showPending();
}

void FileCommandsFixture::open(const QString &fileName)
{
    // The answer must be ready first, since the dialog runs while the menu item is being handled.
    openDialog.confirm(fileName);
    choose("mnOpen");
}

bool FileCommandsFixture::drop(const QMimeData &data, Qt::DropActions actions)
{
    // Sent to the client area under the pointer, whence Qt passes drags on to the window.
    const QPoint at(50, 50);
    QDragEnterEvent enter(at, actions, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->canvas(), &enter);
    bool taken = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    // As in a real drag, the drop is sent if the window accepted the entering drag as a copy; a
    // refused drag returns false without a drop.
    if (taken) {
        QDropEvent dropped(at, actions, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->canvas(), &dropped);
        taken = dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
    }
    QCoreApplication::processEvents();
    waitForPicture();
    return taken;
}

void FileCommandsFixture::markScreen()
{
    window->canvas()->setPixel(kMarker.x(), kMarker.y(), kDefaultBleedColor);
    showPending();
    ASSERT_EQ(shownPixel(kMarker.x(), kMarker.y()), kBleed);
}

QSize FileCommandsFixture::pictureSize() const
{
    return {window->picture().width(), window->picture().height()};
}

QImage FileCommandsFixture::pictureCopy() const
{
    return BitmapFolder::imageOf(window->picture());
}

bool FileCommandsFixture::frameIsFixed() const
{
    const QSize size = window->size();
    if (window->minimumSize() != size) {
        return false;
    }
    if (window->maximumSize() == size) {
        return true;
    }
    const QSize screen = window->screen()->availableGeometry().size();
    const QSize step = window->sizeIncrement();
    // With the present size as base, the next size up is one whole step away. On a screen 800 wide
    // and a step of 801, no larger width fits.
    return window->baseSize() == size && step.width() > screen.width() &&
           step.height() > screen.height();
}

// A failed ASSERT leaves this function but not the calling test. The picture must fit in the
// window, because the whole file is compared with what the screen shows.
void FileCommandsFixture::expectOpened(const QString &fileName, QSize size)
{
    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
    EXPECT_EQ(window->clientSize(), size);
    EXPECT_TRUE(frameIsFixed());
    EXPECT_EQ(pictureCopy(), BitmapFolder::load(fileName));
    EXPECT_EQ(shown(), BitmapFolder::load(fileName));
    // The bleeding resumes only if something drips.
    EXPECT_EQ(bleedTimer()->isActive(), window->engine().store.isDripping());
}
