// The main window's two modes on Wayland, where a compositor decides the size of a maximised
// window and ends a client whose window then has another size.
#include "Patience.h"
#include "tests/files/BitmapFolder.h"
#include "tests/support/ScriptedFileDialog.h"
#include "windows/Main.h"
#include "windows/Version.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr QSize kPicture(120, 90);

// Gives each test a shown window and a picture waiting in the open dialog. The size of the
// unmaximised window is kept as the yardstick for telling the two states apart.
class WaylandWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMain>();
        window->setFileDialogs(&openDialog, &saveDialog);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
        normalSize = window->size();
        openDialog.confirm(folder.writePicture(QStringLiteral("picture.bmp"), kPicture));
    }

    void TearDown() override
    {
        // The window was given the addresses of both dialogs, so it goes before they do. Deletions
        // still pending from deleteLater() are then carried out here, as no event loop is left
        // running to do it.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void choose(const char *item) { window->findChild<QAction *>(QLatin1String(item))->trigger(); }

    // Maximises or restores the window as Qt's own title bar does, and waits until the
    // compositor has given it the size of that state.
    bool setMaximised(bool maximised)
    {
        window->windowHandle()->setWindowStates(maximised ? Qt::WindowMaximized
                                                          : Qt::WindowNoState);
        // The width decides, since the request alone proves nothing: wider than normalSize counts
        // as maximised, anything up to it as restored. A stale normalSize could end the wait too
        // early or let it run out.
        return QTest::qWaitFor([&] { return (window->width() > normalSize.width()) == maximised; },
                               kPatience);
    }

    bool clientSizeBecomes(QSize size)
    {
        return QTest::qWaitFor([&] { return window->clientSize() == size; }, kPatience);
    }

    BitmapFolder folder;
    ScriptedFileDialog openDialog;
    ScriptedFileDialog saveDialog;
    std::unique_ptr<TfrmMain> window;
    QSize normalSize;
};

TEST_F(WaylandWindow, PictureSizeModeMaximisesAndComesBackToThePicture)
{
    choose("mnOpen");
    ASSERT_TRUE(clientSizeBecomes(kPicture));
    // Opening has fitted the window to the 120 x 90 picture, so the yardstick for setMaximised
    // must move with it.
    normalSize = window->size();

    ASSERT_TRUE(setMaximised(true));
    EXPECT_EQ(window->picture().width(), kPicture.width());

    ASSERT_TRUE(setMaximised(false));
    EXPECT_TRUE(clientSizeBecomes(kPicture));
}

TEST_F(WaylandWindow, OpenWhileMaximisedFitsTheFrameOnceRestored)
{
    ASSERT_TRUE(setMaximised(true));
    const QSize maximised = window->size();

    choose("mnOpen");
    // The picture must not resize a maximised window; the fit to 120 x 90 shows only after
    // restoring.
    EXPECT_EQ(window->size(), maximised);

    ASSERT_TRUE(setMaximised(false));
    EXPECT_TRUE(clientSizeBecomes(kPicture));
}

TEST_F(WaylandWindow, WaitingMainWindowMaximisesAndComesBack)
{
    window->findChild<QAction *>(QStringLiteral("mnAbout"))->trigger();
    QPointer<TfrmVersion> version = frmVersion;
    ASSERT_FALSE(version.isNull());

    ASSERT_TRUE(setMaximised(true));
    ASSERT_TRUE(setMaximised(false));
    // setMaximised accepts any width up to the old one, so the exact width and height are checked
    // here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == normalSize; }, kPatience));
    version->btnOKClick();
}

} // namespace
