/*
 * Presses F1 in the main window and checks the help viewer that comes up. Where a help file is
 * needed, the test writes it into a temporary folder that SetUp has made the current one, and
 * reads the result from HelpViewer::current() and its shownText(). The help file name and the
 * current folder belong to the whole process rather than to the window, so they have to be right
 * before F1 is pressed.
 */
#include "app/VrellApplication.h"
#include "tests/support/RowName.h"
#include "tests/windows/MainWindowFixture.h"
#include "windows/HelpViewer.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {

// Runs each test in a folder of its own, with the program's help file name as the program sets it,
// and puts both back afterwards.
class Help : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        previousHelpFile = application()->helpFile();
        application()->setHelpFile(QStringLiteral(".\\Vrell.hlp"));
    }

    void TearDown() override
    {
        application()->setHelpFile(previousHelpFile);
        // The current folder is left here, before the folder member is destroyed with the fixture
        // and deletes the directory.
        QDir::setCurrent(previousFolder);
        MainWindowFixture::TearDown();
    }

    static VrellApplication *application() { return VrellApplication::instance(); }

    // Missing parent folders are made first, as opening a file for writing does not create them.
    // The file is closed when the function returns, so its bytes are written before the test
    // presses F1.
    void writeFile(const QString &relativePath, const QByteArray &text) const
    {
        const QString path = folder.filePath(relativePath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void pressF1() { QTest::keyClick(window.get(), Qt::Key_F1); }

    static HelpViewer *theViewer() { return HelpViewer::current(); }

    QTemporaryDir folder;
    QString previousFolder;
    QString previousHelpFile;
};

TEST_F(Help, F1OpensTheViewerWithTheFilesContents)
{
    writeFile(QStringLiteral("Vrell.hlp"), "# 見出し\n\n本文の一行目。\n");
    pressF1();
    HelpViewer *viewer = theViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("ゾルヴァン ヘルプ"));
    EXPECT_TRUE(viewer->shownText().contains(QStringLiteral("本文の一行目。")));
    // Rendered, not shown as the file's source.
    EXPECT_FALSE(viewer->shownText().contains(QLatin1Char('#')));
}

TEST_F(Help, ASecondF1BringsTheSameViewerBackAtItsContents)
{
    QByteArray text = "# 目次\n\n";
    // 300 paragraphs overfill the viewer, so that the scroll bar has somewhere to go. The
    // ASSERT_GT below makes sure of it, as otherwise the final check for 0 would prove nothing.
    for (int line = 0; line < 300; ++line) {
        text += "行 " + QByteArray::number(line) + "\n\n";
    }
    writeFile(QStringLiteral("Vrell.hlp"), text);
    pressF1();
    HelpViewer *viewer = theViewer();
    ASSERT_NE(viewer, nullptr);
    auto *browser = viewer->findChild<QTextBrowser *>();
    ASSERT_NE(browser, nullptr);
    browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
    ASSERT_GT(browser->verticalScrollBar()->value(), 0);
    viewer->hide();

    pressF1();
    EXPECT_EQ(theViewer(), viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
}

struct LocateRow
{
    const char *name;
    const char *helpFile; // as the program hands it over
    const char *fileAt;   // where the test puts the file, relative to the current folder
};

class HelpLookup : public Help, public testing::WithParamInterface<LocateRow>
{};

TEST_P(HelpLookup, FindsTheFileInTheCurrentFolder)
{
    writeFile(QString::fromUtf8(GetParam().fileAt), "見つかった\n");
    // Replaces the name set in SetUp. In the subfolder row the name doc\Vrell.hlp has to find
    // doc/Vrell.hlp, so the backslash must be taken as a folder separator.
    application()->setHelpFile(QString::fromUtf8(GetParam().helpFile));
    pressF1();
    ASSERT_NE(theViewer(), nullptr);
    EXPECT_TRUE(theViewer()->shownText().contains(QStringLiteral("見つかった")));
}

INSTANTIATE_TEST_SUITE_P(Names, HelpLookup,
                         testing::Values(LocateRow{"DotBackslash", ".\\Vrell.hlp", "Vrell.hlp"},
                                         LocateRow{"BackslashSubfolder", "doc\\Vrell.hlp",
                                                   "doc/Vrell.hlp"},
                                         LocateRow{"PlainName", "Vrell.hlp", "Vrell.hlp"}),
                         RowName());

TEST_F(Help, AMissingFileIsNamedInJapanese)
{
    // Nothing closes the viewer after the first round, so the second one also checks that its text
    // follows a new name. The message is expected to quote the name as it was set, backslash
    // included.
    for (const QString &name :
         {QStringLiteral(".\\Vrell.hlp"), QStringLiteral("/nonexistent-folder/Vrell.hlp")}) {
        application()->setHelpFile(name);
        pressF1();
        ASSERT_NE(theViewer(), nullptr);
        const QString shown = theViewer()->shownText();
        EXPECT_TRUE(shown.contains(QStringLiteral("ヘルプファイル %1 が見つかりません").arg(name)))
            << shown.toStdString();
    }
}

TEST_F(Help, AMissingFileNamesEachFolderOnce)
{
    // Started from the program's own folder, the current folder and the program's folder are one.
    ASSERT_TRUE(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    application()->setHelpFile(QStringLiteral(".\\no-such-help.hlp"));
    pressF1();
    ASSERT_NE(theViewer(), nullptr);
    const QString shown = theViewer()->shownText();
    const QString heading = QStringLiteral("探した場所:\n");
    const qsizetype listStart = shown.indexOf(heading);
    ASSERT_GE(listStart, 0) << shown.toStdString();
    QStringList folders = shown.mid(listStart + heading.size()).split(QLatin1Char('\n'));
    // Counted before removeDuplicates(), which strips repeats from the list itself and returns how
    // many it took out.
    EXPECT_EQ(folders.count(QCoreApplication::applicationDirPath()), 1) << shown.toStdString();
    EXPECT_EQ(folders.removeDuplicates(), 0) << shown.toStdString();
}

TEST_F(Help, ViewerStaysUsableWhileTheMainWindowWaitsAndClosesWithIt)
{
    writeFile(QStringLiteral("Vrell.hlp"), "本文\n");
    pressF1();
    // A QPointer turns null when the viewer is destroyed, so it can be checked after the window is
    // gone; a plain pointer would dangle.
    QPointer<HelpViewer> viewer = theViewer();
    ASSERT_FALSE(viewer.isNull());
    // Qt passes the disabled state on to child widgets but not to child windows, so a viewer that
    // is a window of its own stays enabled.
    window->setEnabled(false);
    EXPECT_TRUE(viewer->isEnabled());
    window->setEnabled(true);
    window.reset();
    EXPECT_TRUE(viewer.isNull());
}

TEST_F(Help, TheProgramsOwnHelpFileOpensAtItsContents)
{
    // The macro has to expand to a string literal, since QStringLiteral works on literals.
    application()->setHelpFile(QStringLiteral(VRELL_SOURCE_HELP_FILE));
    pressF1();
    ASSERT_NE(theViewer(), nullptr);
    const QString shown = theViewer()->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ゾルヴァン ヘルプ")))
        << shown.left(80).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("目次")));
}

} // namespace
