// vrell-convert, the developer tool that reads any picture as Open does: the same pixels and the
// same refusals, from outside the program.

#include "files/PictureFile.h"
#include "files/ProgramLimits.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/HostileFiles.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The outcome of one run of the tool, with both output streams kept apart so that a test can
// compare messages exactly.
struct ToolRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

ToolRun convert(const QStringList &arguments)
{
    QProcess tool;
    // VRELL_CONVERT has to be defined by the build as a string literal holding the tool's path.
    tool.start(QStringLiteral(VRELL_CONVERT), arguments);
    // A run longer than 30 seconds fails the test, but the function goes on and returns what it
    // has.
    EXPECT_TRUE(tool.waitForFinished(30000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// A binary PPM's pixels as an image.
QImage ppm(const QString &fileName)
{
    QImage image(fileName, "ppm");
    return image.convertToFormat(QImage::Format_RGB32);
}

class ConvertTool : public testing::Test
{
protected:
    BitmapFolder folder;
};

TEST_F(ConvertTool, WritesThePixelsOpenReads)
{
    const QImage image = BitmapFolder::imageOf(BitmapFolder::patternPicture({9, 7}));
    const QString png =
        folder.writeBytes(QStringLiteral("a.png"), ForeignFiles::encode(image, "png"));
    const QString out = folder.path(QStringLiteral("a.ppm"));

    const ToolRun run = convert({png, out});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // QImage's comparison also looks at the format, which is why ppm() converts to RGB32 first.
    EXPECT_EQ(ppm(out), image);
}

TEST_F(ConvertTool, MakesThePreviewAndTellsTheSize)
{
    const QImage image = BitmapFolder::imageOf(BitmapFolder::patternPicture({300, 200}));
    const QString png =
        folder.writeBytes(QStringLiteral("b.png"), ForeignFiles::encode(image, "png"));
    const QString out = folder.path(QStringLiteral("b.ppm"));

    const ToolRun run = convert({QStringLiteral("--preview"), QStringLiteral("160"), png, out});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The size told is that of the full picture, not of the preview.
    EXPECT_EQ(run.output, QStringLiteral("300 × 200\n"));
    // The width is brought to 160 and the height follows in proportion, rounded down: 200 * 160 /
    // 300 = 106.67 becomes 106.
    EXPECT_EQ(ppm(out).size(), QSize(160, 106));
}

TEST_F(ConvertTool, RefusesWithOpensMessage)
{
    const QString wide = folder.writeBytes(
        QStringLiteral("wide.ico"), HostileFiles::iconHolding(HostileFiles::blackPng(100000, 1)));
    // Takes the expected message from the loader itself, under the program's limits, so the test
    // holds even if the wording changes.
    std::string message;
    try {
        Picture picture;
        PictureFile::load(picture, wide, programPictureLimits());
    } catch (const PictureError &error) {
        message = error.what();
    }
    // Without a refusal here there would be no message to compare with, so the test ends.
    ASSERT_FALSE(message.empty());

    const ToolRun run = convert({wide, folder.path(QStringLiteral("wide.png"))});

    // Exit code 1 stands for a refused picture, while 2, in the next test, stands for wrong
    // arguments.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.toStdString(), message + "\n");
    // A refusal must not leave an output file behind.
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("wide.png"))));
}

TEST_F(ConvertTool, TellsHowToUseItForAnUnknownOutput)
{
    // The test creates no in.png, yet the code is 2: the output's ending is what counts here, not
    // the input.
    EXPECT_EQ(convert({QStringLiteral("in.png"), QStringLiteral("out.jpg")}).exitCode, 2);
    // Here the output's ending is a known one, so the preview size of 0 is what gets refused.
    EXPECT_EQ(convert({QStringLiteral("--preview"), QStringLiteral("0"), QStringLiteral("in.png"),
                       QStringLiteral("out.ppm")})
                  .exitCode,
              2);
}

} // namespace
