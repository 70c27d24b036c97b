/*
 * Checks the state the program is in just after it starts: its identity, icon, font and style, its
 * handling of the file size limit, and its main window before and after it is first shown. The
 * tests use an application object that already exists when they run, and create none themselves.
 * Those about the window's creation and end build their own TfrmMain, which sets the global
 * frmMain and clears it when destroyed; the later ones take the window that MainWindowFixture
 * provides. The picture gets its size only when the window is shown, so tests that look at it must
 * show the window first.
 */
#include "app/ProgramIconEngine.h"
#include "app/VrellApplication.h"
#include "core/ProgramVersion.h"
#include "tests/support/CapturedMessages.h"
#include "tests/windows/MainWindowFixture.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The desktop file name is given without its .desktop ending, as Qt expects; desktops use it to
// match the window to its menu entry and icon.
TEST(StartUp, ApplicationCarriesTheProgramsIdentity)
{
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Vrell"));
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), kProgramVersion);
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Q.V.Z."));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("jp.qvz.Vrell"));
}

TEST(StartUp, WindowIconComesFromTheIconResource)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 48}) {
        EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side)) << side;
    }
}

TEST(StartUp, WindowSystemIsOfferedTheSizesOfTheIconResourceEachWithItsOwnImage)
{
    const QIcon icon = QApplication::windowIcon();
    // The same resource read by Qt directly serves as the reference, so the program's icon must
    // give what the file itself holds at each size.
    const QIcon resource(QStringLiteral(":/icons/vrell.ico"));
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    // The sizes are sorted first, so the order in which the icon lists them does not matter. The
    // extra parentheses keep the macro from splitting its argument at the commas within the
    // braces.
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    for (const QSize size : sizes) {
        EXPECT_EQ(icon.pixmap(size).toImage(), resource.pixmap(size).toImage()) << size.width();
    }
}

TEST(StartUp, LargeIconSizesComeFromThe256PixelImage)
{
    const QImage large(QStringLiteral(":/icons/vrell-256.png"));
    ASSERT_EQ(large.size(), QSize(256, 256));
    const QImage shown = QApplication::windowIcon().pixmap(256, 256).toImage();
    // Images of different formats do not compare equal even with the same pixels, so the pixmap's
    // image is brought to the format of the resource first.
    EXPECT_EQ(shown.convertToFormat(large.format()), large);
    // 64 lies above 48, the largest size in the icon resource, and must still come out exactly as
    // asked.
    EXPECT_EQ(QApplication::windowIcon().pixmap(64, 64).size(), QSize(64, 64));
}

// Three rounds at two sizes make six requests, but only two messages may result, one for each
// file. The small size is asked for first, so the .ico file is named before the .png. The capture
// starts before the icon is made, so that a message from its creation would count too.
TEST(StartUp, IconThatCannotBeReadIsSaidOnceAndNotTriedAgain)
{
    CapturedMessages messages;
    const QIcon icon = ProgramIconEngine::icon(QStringLiteral(":/icons/missing.ico"),
                                               QStringLiteral(":/icons/missing.png"));
    for (int draw = 0; draw < 3; ++draw) {
        EXPECT_TRUE(icon.pixmap(32, 32).isNull());
        EXPECT_TRUE(icon.pixmap(256, 256).isNull());
    }
    const QStringList said = messages.program();
    ASSERT_EQ(said.size(), 2) << messages.all().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.at(0).contains(QStringLiteral("missing.ico")));
    EXPECT_TRUE(said.at(1).contains(QStringLiteral("missing.png")));
}

TEST(StartUp, FontIsTheJapaneseSansSerifTwelvePixelsHigh)
{
    const QFont font = QApplication::font();
    // Only what is installed is asked for: Qt would look a missing family up over and over.
    EXPECT_EQ(font.families(), QStringList{QStringLiteral("IPAPGothic")});
    EXPECT_EQ(font.pixelSize(), 12);
    // A Debian machine has no MS PGothic; the set-up script installs its metric twin.
    const QFontInfo resolved(font);
    EXPECT_EQ(resolved.family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(resolved.pixelSize(), 12);
}

TEST(StartUp, FontFamiliesAreTheInstalledOnesBestFirst)
{
    const QString ms = QStringLiteral("ＭＳ Ｐゴシック");
    const QString ipa = QStringLiteral("IPAPGothic");
    // The result follows the program's preference, not the order of the installed list: DejaVu
    // Sans, IPAPGothic, ＭＳ Ｐゴシック gives ＭＳ Ｐゴシック, then IPAPGothic. Upper and lower case do not
    // matter, and a match comes back in the program's spelling, as ipapgothic shows. IPAGothic is
    // another family and must not match, which leaves the list empty.
    const struct
    {
        QStringList installed;
        QStringList families;
    } rows[] = {
        {{QStringLiteral("DejaVu Sans"), ipa, ms}, {ms, ipa}},
        {{QStringLiteral("DejaVu Sans"), QStringLiteral("ipapgothic")}, {ipa}},
        {{ms}, {ms}},
        {{QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")}, {}},
        {{}, {}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(VrellApplication::fontFamilies(row.installed), row.families)
            << row.installed.join(u',').toStdString();
    }
}

// The menu bar's extension button gets its icon only when it is drawn, and then it is the one the
// style would have given.
TEST(StartUp, MenuBarExtensionIconsAreTheStylesOwn)
{
    // The application's style has to be a proxy for the test to mean anything; its base style
    // tells which plain style to compare with.
    const auto *style = qobject_cast<const QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    // A fresh style of the same name is made instead of using the proxy's own base, so the
    // expected icons cannot pass through the proxy. The test owns this one.
    const std::unique_ptr<QStyle> base(QStyleFactory::create(style->baseStyle()->name()));
    ASSERT_NE(base, nullptr);
    for (const auto which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = style->standardIcon(which);
        const QIcon expected = base->standardIcon(which);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
        for (const int side : {8, 16, 32}) {
            EXPECT_EQ(icon.pixmap(side, side).toImage(), expected.pixmap(side, side).toImage())
                << which << " at " << side;
        }
    }
}

// A process of the program, limited to files of a byte, writes two: the write fails, and the
// process goes on.
TEST(StartUp, WritingPastTheFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("limited")));
    // Anything still buffered would be copied into the child by fork, so the buffers are emptied
    // first.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // With a limit of one byte, the first write stores only "a" and returns 1; the second
        // starts at the limit and fails with EFBIG. The kernel also sends SIGXFSZ, which by
        // default ends the process. The child inherits the program's handling of that signal, and
        // that is what is tested: no handling is set up here.
        const rlimit limit{1, 1};
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const bool failed = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && fd >= 0 &&
                            ::write(fd, "ab", 2) == 1 && ::write(fd, "b", 1) < 0 && errno == EFBIG;
        ::_exit(failed ? 0 : 1);
    }
    // A failed fork gives -1 and stops the test here, before waitpid could take -1 to mean any
    // child.
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StartUp, HelpFileIsKeptAsSet)
{
    VrellApplication *application = VrellApplication::instance();
    ASSERT_NE(application, nullptr);
    application->setHelpFile(QStringLiteral(".\\Vrell.hlp"));
    EXPECT_EQ(application->helpFile(), QStringLiteral(".\\Vrell.hlp"));
}

TEST(StartUp, PictureIsEmptyUntilTheWindowIsShownThenWhiteAndAsLargeAsTheClientArea)
{
    // The window is given a pointer to the random source, so the source is declared first and
    // outlives it.
    ScriptedRandom random;
    TfrmMain window(&random);
    EXPECT_EQ(frmMain, &window);
    EXPECT_TRUE(window.picture().isEmpty());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize client = window.clientSize();
    ASSERT_FALSE(client.isEmpty());
    EXPECT_EQ(QSize(window.picture().width(), window.picture().height()), client);
    // Coordinates count from 0, so the last pixel lies at width - 1 and height - 1. Both ends are
    // looked at to show that white fills the picture to its far corner.
    for (const QPoint corner : {QPoint(0, 0), QPoint(client.width() - 1, client.height() - 1)}) {
        EXPECT_EQ(window.picture().pixel(corner.x(), corner.y()), kWhite);
    }
}

TEST(StartUp, BleedTimerTicksEvery100MillisecondsFromCreation)
{
    ScriptedRandom random;
    TfrmMain window(&random);
    // The timer is found by its object name. The window has not been shown, so the timer must run
    // from the constructor on.
    const auto *tmVrell = window.findChild<QTimer *>(QStringLiteral("tmVrell"));
    ASSERT_NE(tmVrell, nullptr);
    EXPECT_TRUE(tmVrell->isActive());
    EXPECT_EQ(tmVrell->interval(), 100);
    EXPECT_FALSE(tmVrell->isSingleShot());
}

TEST(StartUp, FrmMainIsClearedWhenTheWindowGoes)
{
    {
        // The inner block ends the window's life before the pointer is looked at again.
        ScriptedRandom random;
        TfrmMain window(&random);
        EXPECT_EQ(frmMain, &window);
    }
    EXPECT_EQ(frmMain, nullptr);
}

class MainWindowStartUp : public MainWindowFixture
{};

TEST_F(MainWindowStartUp, WindowHasItsDesignedCaptionPlaceAndSize)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ゾルヴァン"));
    EXPECT_EQ(window->pos(), QPoint(192, 107));
    // The offscreen platform has a frame of its own, so the window is smaller than its outer size.
    EXPECT_EQ(window->frameGeometry().size(), QSize(414, 334));
    // Only an upper bound is checked here, because the width of the frame belongs to the platform
    // and not to the program.
    EXPECT_LT(window->width(), 414);
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
}

TEST_F(MainWindowStartUp, ClientAreaIsTheAreaBelowTheMenuBar)
{
    const WindowCanvas *canvas = window->canvas();
    // bottom() is the last row inside a rectangle, so one is added: a bar at the top 20 pixels
    // high has its bottom at 19, and the canvas starts at 20.
    EXPECT_EQ(canvas->mapTo(window.get(), QPoint(0, 0)),
              QPoint(0, window->menuWidget()->geometry().bottom() + 1));
    EXPECT_EQ(window->clientSize(),
              QSize(window->width(), window->height() - window->menuWidget()->height()));
}

TEST_F(MainWindowStartUp, MenuBarIsTheMainMenuAndTheClientAreaIsWhite)
{
    EXPECT_EQ(window->menuBar()->objectName(), QStringLiteral("MainMenu"));
    EXPECT_EQ(window->canvas()->palette().color(QPalette::Window), QColor(Qt::white));
}

// Looks at what is drawn on the screen, where the earlier test reads the stored picture: the two
// corners and a point well inside must all be white.
TEST_F(MainWindowStartUp, ClientAreaShowsWhite)
{
    const QImage image = shown();
    ASSERT_EQ(image.size(), window->clientSize());
    for (const QPoint at :
         {QPoint(0, 0), QPoint(200, 150), QPoint(image.width() - 1, image.height() - 1)}) {
        EXPECT_EQ(image.pixel(at), kWhite);
    }
}

TEST_F(MainWindowStartUp, StoreAndSettingsStartAtTheirDefaults)
{
    // Holds a reference into the window's engine, not a copy, so it is good only while the
    // fixture's window lives.
    const CutPointStore &store = window->engine().store;
    EXPECT_EQ(store.cutIndex, 1);
    EXPECT_EQ(store.bleedColor, kDefaultBleedColor);
    EXPECT_EQ(store.bleedVolume, kDefaultBleedVolume);
    EXPECT_FALSE(store.isCutting);
}

} // namespace
