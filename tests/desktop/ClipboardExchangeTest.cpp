// The clipboard shared with other programs on a real X server: another program (xclip) pastes
// what the program copied, and the program pastes what xclip copied, as PNG, as JPEG and as a
// copied file.

#include "Patience.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "windows/Main.h"

#include <QAction>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test has its own main window and its own xclip. The window answers and hears of the
// clipboard through this process's event loop, so the waits for it keep that loop running.
class ClipboardExchange : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMain>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // An xclip that holds the clipboard does not end by itself, and a QProcess must not be
        // destroyed while its program runs. In a test that only copies from the program it was
        // never started.
        if (xclip.state() != QProcess::NotRunning) {
            xclip.kill();
            xclip.waitForFinished();
        }
        window.reset();
    }

    // xclip holds the clipboard with these bytes of this type until the test ends.
    void xclipCopies(const char *type, const QByteArray &bytes)
    {
        // With -quiet xclip stays in the foreground; by default it forks, and the process that
        // holds the clipboard would then be out of reach of the kill in TearDown.
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-quiet"), QStringLiteral("-t"), QString::fromLatin1(type),
                     QStringLiteral("-i")});
        ASSERT_TRUE(xclip.waitForStarted()) << "is the xclip package installed?";
        xclip.write(bytes);
        // xclip reads its input to the end before it offers the bytes, so it needs this end of
        // file.
        xclip.closeWriteChannel();
        QAction *paste = window->findChild<QAction *>(QStringLiteral("mnPaste"));
        // The Paste action becoming enabled is the sign that the window has learnt of the new
        // clipboard; triggered sooner, it would do nothing.
        ASSERT_TRUE(QTest::qWaitFor([paste] { return paste->isEnabled(); }, kPatience))
            << "the program never saw xclip's " << type;
    }

    void paste()
    {
        window->findChild<QAction *>(QStringLiteral("mnPaste"))->trigger();
        // The picture may still be loading when trigger() returns, so callers may look at it only
        // after this wait.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isLoadingPicture(); }, kPatience));
    }

    // What xclip reads from the clipboard as this type; the program answers meanwhile.
    QByteArray xclipPastes(const char *type)
    {
        QProcess reader;
        reader.start(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                      QStringLiteral("-t"), QString::fromLatin1(type), QStringLiteral("-o")});
        EXPECT_TRUE(reader.waitForStarted()) << "is the xclip package installed?";
        // The program owns the clipboard and must handle events to serve xclip's request. A
        // blocking waitForFinished() would leave each waiting for the other.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, kPatience));
        return reader.readAllStandardOutput();
    }

    QImage picture() const { return BitmapFolder::imageOf(window->picture()); }

    BitmapFolder folder;
    std::unique_ptr<TfrmMain> window;
    QProcess xclip;
};

TEST_F(ClipboardExchange, AnotherProgramPastesWhatTheProgramCopied)
{
    window->picture().setPixel(5, 6, kDefaultBleedColor);
    window->findChild<QAction *>(QStringLiteral("mnCopy"))->trigger();

    const QImage pasted = QImage::fromData(xclipPastes("image/png"), "png");

    // When xclip delivers nothing, the decoded image is null and the test stops here.
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), picture());
}

struct XclipRow
{
    std::string name;
    const char *type;
    const char *format;
    int tolerance;
};

class PastedFromXclip : public ClipboardExchange, public testing::WithParamInterface<XclipRow>
{};

TEST_P(PastedFromXclip, OpensAsOpenWould)
{
    const QImage image = BitmapFolder::imageOf(BitmapFolder::patternPicture({41, 27}));
    xclipCopies(GetParam().type, ForeignFiles::encode(image, GetParam().format, 95));

    paste();

    ASSERT_EQ(picture().size(), image.size());
    // The middle pixel of the 41 x 27 picture.
    const QRgb want = image.pixel(20, 13);
    const QRgb got = picture().pixel(20, 13);
    // The tolerance is per channel, but the sum of the three differences is compared: 12 for JPEG
    // allows 36 in all, while 0 for PNG demands the exact colour.
    EXPECT_LE(qAbs(qRed(got) - qRed(want)) + qAbs(qGreen(got) - qGreen(want)) +
                  qAbs(qBlue(got) - qBlue(want)),
              3 * GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Types, PastedFromXclip,
                         testing::Values(XclipRow{"Png", "image/png", "png", 0},
                                         XclipRow{"Jpeg", "image/jpeg", "jpeg", 12}),
                         [](const testing::TestParamInfo<XclipRow> &row) {
                             return row.param.name;
                         });

TEST_F(ClipboardExchange, CopiedFileOpensThatFile)
{
    const QString fileName = folder.writePicture(QStringLiteral("copied.bmp"), {30, 20});
    // Lines of a text/uri-list end in CR LF, the last one too.
    xclipCopies("text/uri-list", QUrl::fromLocalFile(fileName).toEncoded() + "\r\n");

    paste();

    EXPECT_EQ(picture(), BitmapFolder::load(fileName));
}

} // namespace
