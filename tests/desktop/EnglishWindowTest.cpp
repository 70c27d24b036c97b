// The program under a German locale, which falls back to English, in a real window under a window
// manager (this test program runs under LANG=de_DE.UTF-8): the Open and Save dialogs, the colour
// dialog, the version window, a message box and the help viewer come up as a person meets them,
// with English titles and texts and no Japanese character left.
#include "ModalAnswers.h"
#include "Patience.h"
#include "ShownMainWindow.h"
#include "X11Frames.h"
#include "tests/files/BitmapFolder.h"
#include "tests/support/ShownTexts.h"
#include "windows/HelpViewer.h"
#include "windows/Main.h"
#include "windows/Version.h"

#include <QAction>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

class EnglishWindow : public ShownMainWindow
{
protected:
    // Notes what the modal window shows, and answers it with keys.
    static Answer noteTextsAndPress(QStringList *texts, const QString &keys)
    {
        return [texts, keys](QWidget &modal) {
            *texts = textsOf(modal);
            pressKeys(keys);
        };
    }
};

TEST_F(EnglishWindow, DialogsAndMessagesComeUpInEnglish)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vrell"));
    expectEnglish(textsOf(*window), "main window");

    QStringList open;
    answering([&] { choose("mnOpen"); }, {noteTextsAndPress(&open, QStringLiteral("Escape"))});
    ASSERT_FALSE(open.isEmpty());
    EXPECT_EQ(open.front(), QStringLiteral("Picture to Cut"));
    EXPECT_TRUE(open.contains(QStringLiteral("Bitmaps (*.bmp)")));
    expectEnglish(open, "Open dialog");

    QStringList save;
    answering([&] { choose("mnSave"); }, {noteTextsAndPress(&save, QStringLiteral("Escape"))});
    ASSERT_FALSE(save.isEmpty());
    EXPECT_EQ(save.front(), QStringLiteral("Cut Picture"));
    expectEnglish(save, "Save dialog");

    QStringList colours;
    answering([&] { choose("mnColor"); }, {noteTextsAndPress(&colours, QStringLiteral("Escape"))});
    expectEnglish(colours, "colour dialog");

    // The version window is a window of its own while the main window waits.
    choose("mnAbout");
    ASSERT_NE(frmVersion, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmVersion, kPatience));
    EXPECT_EQ(frmVersion->windowTitle(), QStringLiteral("About Vrell"));
    expectEnglish(textsOf(*frmVersion), "version window");
    frmVersion->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isEnabled(); }, kPatience));

    // A file that is no picture: the message box says so in English.
    BitmapFolder folder;
    const QString empty = folder.writeBytes(QStringLiteral("empty.png"), QByteArray());
    QString message;
    answering([&] { choose("mnOpen"); },
              {nameAndEnter(empty), noteAndPress(&message, QStringLiteral("Return"))});
    EXPECT_EQ(message, QStringLiteral("The picture %1 cannot be read").arg(empty));

    // The help beside the program, in English.
    HelpViewer::setHelpFile(QStringLiteral(VRELL_HELP_FILE));
    choose("mnContents");
    HelpViewer *help = HelpViewer::current();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(help, kPatience));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Vrell Help"));
    EXPECT_TRUE(help->shownText().startsWith(QStringLiteral("Vrell Help")))
        << help->shownText().left(100).toStdString();
    expectEnglish({help->shownText()}, "help");
    help->close();
}

} // namespace
