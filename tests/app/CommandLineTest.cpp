// The command line: what it is read as; the files it names, opened in the window as Open opens
// them; and the answers to --help, --version and a wrong option, given by the program itself
// without a display.

#include "app/CommandLine.h"

#include "app/Vrell.h"
#include "core/ProgramVersion.h"
#include "picture/PictureErrors.h"
#include "tests/app/ProgramProcess.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/HostileFiles.h"
#include "tests/support/RowName.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

struct ParseRow
{
    std::string name;
    QStringList arguments;
    CommandLine::Action action;
    QStringList files;
    QString wrongOption;
};

const ParseRow kParseRows[] = {
    {"Nothing", {}, CommandLine::Action::Run, {}, {}},
    {"OnePath", {"photo.jpg"}, CommandLine::Action::Run, {"photo.jpg"}, {}},
    {"FileUri",
     {"file:///home/user/My%20Pictures/%E7%8C%AB.png"},
     CommandLine::Action::Run,
     {"/home/user/My Pictures/猫.png"},
     {}},
    {"FileUriOfThisHost",
     {"file://localhost/tmp/a.png", "FILE://LOCALHOST/tmp/b.png"},
     CommandLine::Action::Run,
     {"/tmp/a.png", "/tmp/b.png"},
     {}},
    {"FileUriOfAnotherHostIsNoLocalFile",
     {"file://elsewhere/tmp/a.png"},
     CommandLine::Action::Run,
     {"file://elsewhere/tmp/a.png"},
     {}},
    {"TwoFiles", {"a.png", "b.png"}, CommandLine::Action::Run, {"a.png", "b.png"}, {}},
    {"QtsOptionsAreLeftToQt",
     {"-platform", "xcb", "a.png", "--display", ":1", "-reverse", "-style=fusion"},
     CommandLine::Action::Run,
     {"a.png"},
     {}},
    {"QtsOptionsOfX11AndWidgetsAreLeftToQt",
     {"-icon", "i.png", "-visual", "0x21", "-qmljsdebugger", "port:1234", "-qdebug", "-qdevel",
      "a.png"},
     CommandLine::Action::Run,
     {"a.png"},
     {}},
    {"FilesAfterTwoDashes",
     {"--", "-cut.png", "--help"},
     CommandLine::Action::Run,
     {"-cut.png", "--help"},
     {}},
    {"LoneDashIsAFile", {"-"}, CommandLine::Action::Run, {"-"}, {}},
    {"Help", {"--help"}, CommandLine::Action::Help, {}, {}},
    {"ShortHelp", {"a.png", "-h"}, CommandLine::Action::Help, {"a.png"}, {}},
    {"Version", {"--version"}, CommandLine::Action::Version, {}, {}},
    {"HelpBeforeAWrongOption", {"--help", "--bogus"}, CommandLine::Action::Help, {}, {}},
    {"WrongOptionBeforeHelp", {"--bogus", "--help"}, CommandLine::Action::Wrong, {}, "--bogus"},
    {"WrongShortOption", {"a.png", "-x"}, CommandLine::Action::Wrong, {"a.png"}, "-x"},
    {"VersionIsNotShort", {"-v"}, CommandLine::Action::Wrong, {}, "-v"},
};

class CommandLineParse : public testing::TestWithParam<ParseRow>
{};

TEST_P(CommandLineParse, ReadsWhatItSays)
{
    const ParseRow &row = GetParam();
    const CommandLine line = CommandLine::parse(row.arguments);
    EXPECT_EQ(line.action(), row.action);
    EXPECT_EQ(line.files(), row.files);
    EXPECT_EQ(line.wrongOption(), row.wrongOption);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineParse, testing::ValuesIn(kParseRows), RowName());

// The options Qt takes are not the program's to list: they are read here from the installed Qt's
// libraries themselves, each literal "-name" Qt compares an argument against, so that a Qt that
// learns an option fails this test until the command line leaves that option to Qt too. The
// literals that are no options are named here.
TEST(CommandLineParse, LeavesToQtEveryOptionTheInstalledQtTakes)
{
    const QStringList notOptions = {"-text", "-sunken", "-editable", "-enabled", "-frameless"};
    const QDir libraries(QLibraryInfo::path(QLibraryInfo::LibrariesPath));
    // Where Qt reads its options: the GUI application, the widgets' application, and the X11
    // platform (Wayland's takes none).
    const QStringList where = {"libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6XcbQpa.so.6"};
    const QRegularExpression literal(QStringLiteral("^-[a-z]{4,}$"));
    int found = 0;
    for (const QString &library : where) {
        QFile file(libraries.filePath(library));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        // The literals are the texts between two zero bytes that start with a dash.
        for (qsizetype at = bytes.indexOf(QByteArrayView("\0-", 2)); at >= 0;
             at = bytes.indexOf(QByteArrayView("\0-", 2), at + 1)) {
            const qsizetype end = bytes.indexOf('\0', at + 1);
            const QString name = QString::fromLatin1(bytes.mid(at + 1, end - at - 1));
            if (!literal.match(name).hasMatch() || notOptions.contains(name)) {
                continue;
            }
            ++found;
            const CommandLine line = CommandLine::parse({name, QStringLiteral("value")});
            EXPECT_NE(line.action(), CommandLine::Action::Wrong)
                << library.toStdString() << " takes " << name.toStdString();
        }
    }
    // -platform, -reverse, -stylesheet, -display and the others.
    EXPECT_GE(found, 15);
}

TEST(CommandLineAnswers, HelpPrintsTheUsageInJapanese)
{
    for (const char *option : {"--help", "-h"}) {
        const Answer answer = run({QString::fromLatin1(option)});
        EXPECT_EQ(answer.exitCode, 0) << option;
        EXPECT_EQ(answer.out, CommandLine::usage()) << option;
        EXPECT_TRUE(answer.out.startsWith(QStringLiteral("使い方: vrell"))) << option;
        EXPECT_TRUE(answer.err.isEmpty()) << answer.err.toStdString();
    }
}

TEST(CommandLineAnswers, VersionPrintsTheProgramsVersion)
{
    const Answer answer = run({QStringLiteral("--version")});
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.out, QStringLiteral("vrell %1\n").arg(QLatin1String(kProgramReleaseVersion)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vrell 1\\.\\d+\\.\\d+\n$"))
                    .match(answer.out)
                    .hasMatch())
        << answer.out.toStdString();
    EXPECT_TRUE(answer.err.isEmpty()) << answer.err.toStdString();
}

TEST(CommandLineAnswers, AnAnswerThatCannotBeWrittenFails)
{
    for (const char *option : {"--help", "--version"}) {
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(QStringLiteral(VRELL_PROGRAM), {QString::fromLatin1(option)});
        ASSERT_TRUE(program.waitForFinished(30'000)) << option;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(program.exitCode(), 1) << option;
    }
}

TEST(CommandLineAnswers, WrongOptionIsNamedWithTheUsageOnStandardError)
{
    const Answer answer = run({QStringLiteral("picture.png"), QStringLiteral("--cut-deeper")});
    EXPECT_EQ(answer.exitCode, 2);
    EXPECT_TRUE(answer.out.isEmpty()) << answer.out.toStdString();
    EXPECT_EQ(answer.err, QStringLiteral("vrell: 認識できないオプションです: --cut-deeper\n") +
                              CommandLine::usage());
}

// Without a display, or with one that cannot be reached, the program says so in Japanese, with how
// to give one, and fails with 1 rather than aborting with Qt's list of its platform plugins.
TEST(CommandLineAnswers, NoDisplayIsSaidInJapanese)
{
    for (const char *display : {"", ":97"}) {
        QProcess program;
        QProcessEnvironment environment = withoutDisplay();
        // Nor a Wayland compositor that Qt would look for by itself in a Wayland session.
        environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (*display) {
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        }
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VRELL_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(30'000)) << display;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << display;
        EXPECT_EQ(program.exitCode(), 1) << display;
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(said.endsWith(
            QStringLiteral("vrell: ウィンドウを表示する画面が見つかりません。X11 なら DISPLAY "
                           "に、Wayland なら WAYLAND_DISPLAY に画面を指定して起動してください（例: "
                           "DISPLAY=:0 vrell）\n")))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Available platform plugins")))
            << said.toStdString();
    }
}

TEST(CommandLineAnswers, AfterTwoDashesNothingReachesQt)
{
    // "-platform offscreen" after "--" names two files: Qt looks for a display as ever, and finds
    // none.
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.start(QStringLiteral(VRELL_PROGRAM),
                  {QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
}

TEST(CommandLineAnswers, QtsOwnOptionsStillReachQt)
{
    // Given the offscreen platform by Qt's own option, the program starts without a display and
    // runs until it is ended.
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.start(QStringLiteral(VRELL_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                   QStringLiteral("-style=fusion")});
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_FALSE(program.waitForFinished(3000)) << "ended with " << program.exitCode() << ": "
                                                << program.readAllStandardError().toStdString();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10'000));
}

// The main window of a program started with files named on its command line.
class GivenPicture : public FileCommandsFixture
{
protected:
    void openGiven(const QStringList &arguments)
    {
        openGivenPictures(*window, CommandLine::parse(arguments).files());
        QCoreApplication::processEvents();
        waitForPicture();
    }

    // A PNG of known pixels in the folder, under this name.
    QString pngFile(const QString &name, QSize size)
    {
        image = BitmapFolder::imageOf(BitmapFolder::patternPicture(size));
        return folder.writeBytes(name, ForeignFiles::encode(image, "png"));
    }

    QImage image;
};

TEST_F(GivenPicture, PathOpensAsOpenOpensIt)
{
    const QString fileName = pngFile(QStringLiteral("photo.png"), {31, 17});
    openGiven({fileName});
    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
    EXPECT_EQ(window->clientSize(), QSize(31, 17));
    EXPECT_EQ(pictureCopy(), image);
    EXPECT_EQ(shown(), image);
}

TEST_F(GivenPicture, FileUriOpensItsFile)
{
    const QString fileName = pngFile(QStringLiteral("my photo ∗.png"), {12, 9});
    openGiven({QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(pictureCopy(), image);
}

TEST_F(GivenPicture, FileThatCannotBeOpenedGivesOpensMessageAndLeavesTheBlankPicture)
{
    const QImage blank = pictureCopy();
    const QString missing = folder.path(QStringLiteral("missing.png"));
    const QString hostile =
        folder.writeBytes(QStringLiteral("screen.gif"), HostileFiles::gifWithScreen(65535, 65535));
    for (const QString &fileName : {missing, hostile}) {
        reports.clear();
        openGiven({fileName});
        ASSERT_EQ(reports.size(), 1u) << fileName.toStdString();
        EXPECT_EQ(pictureCopy(), blank) << fileName.toStdString();
        const QString given = reports.front().message;
        // Open itself says the same of the same file.
        reports.clear();
        open(fileName);
        ASSERT_EQ(reports.size(), 1u) << fileName.toStdString();
        EXPECT_EQ(given, reports.front().message);
        if (fileName == missing) {
            EXPECT_EQ(given, QStringLiteral("ファイル %1 は開けません").arg(missing));
        }
    }
}

TEST_F(GivenPicture, OnlyTheFirstOfSeveralFilesIsOpenedAndTheOthersAreNamed)
{
    const QString first = pngFile(QStringLiteral("first.png"), {8, 6});
    const QImage firstImage = image;
    const QString second = pngFile(QStringLiteral("second.png"), {5, 5});
    const QString third = pngFile(QStringLiteral("the third.png"), {4, 4});
    // What the program writes to standard error goes to a file for a moment.
    QTemporaryFile said;
    ASSERT_TRUE(said.open());
    std::fflush(stderr);
    const int standardError = ::dup(STDERR_FILENO);
    ::dup2(said.handle(), STDERR_FILENO);
    openGivenPictures(*window, {first, second, third});
    std::fflush(stderr);
    ::dup2(standardError, STDERR_FILENO);
    ::close(standardError);
    QCoreApplication::processEvents();
    waitForPicture();

    EXPECT_EQ(pictureCopy(), firstImage);
    said.seek(0);
    EXPECT_EQ(
        QString::fromLocal8Bit(said.readAll()),
        QStringLiteral("vrell: 開くのは最初のファイルだけです。開かないファイル: 「%1」、「%2」\n")
            .arg(second, third));
}

} // namespace
