// The program's side of the conversation with its decoding helper: the pixels that come through
// the pipe are taken only when they are all there and the helper says it is done; a helper that
// breaks the conversation gives the message of a picture that cannot be read. A helper started
// ahead of need is taken by the next picture, and one that has gone is not.

#include "files/SandboxedDecoding.h"
#include "picture/PictureErrors.h"
#include "sandbox/HelperProcess.h"
#include "sandbox/HelperProgram.h"
#include "sandbox/HelperSandbox.h"
#include "tests/files/BitmapFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtGlobal>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

class HelperConversation : public testing::Test
{
protected:
    void SetUp() override
    {
        previousHelper = HelperProgram::path();
        HelperProgram::setPath(FAKE_HELPER);
        input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
    }

    void TearDown() override
    {
        ::close(input);
        HelperProgram::setPath(previousHelper);
    }

    // What the stand-in helper delivers when its request names how.
    std::unique_ptr<SandboxedDecoding>
    decode(const char *how,
           SandboxedDecoding::Purpose purpose = SandboxedDecoding::Purpose::Picture)
    {
        auto decoding = std::make_unique<SandboxedDecoding>(
            input, QByteArray(how), QStringLiteral("fake.png"), purpose, 128, PictureLimits());
        decoding->waitForFinished();
        return decoding;
    }

    std::string previousHelper;
    int input = -1;
};

std::vector<std::uint32_t> numbered(int count)
{
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < count; ++i) {
        pixels.push_back(0xff000000u + static_cast<std::uint32_t>(i));
    }
    return pixels;
}

TEST_F(HelperConversation, PixelsComeThroughThePipe)
{
    // What a helper writes beyond the pixels it offered is not taken.
    for (const char *how : {"exact", "extra"}) {
        const std::unique_ptr<SandboxedDecoding> decoding = decode(how);
        ASSERT_EQ(decoding->error(), nullptr) << how << ": " << decoding->error()->what();
        EXPECT_EQ(decoding->width(), 3) << how;
        EXPECT_EQ(decoding->height(), 2) << how;
        const PixelVector pixels = decoding->takePixels();
        EXPECT_EQ(std::vector<std::uint32_t>(pixels.begin(), pixels.end()), numbered(6)) << how;
    }
}

TEST_F(HelperConversation, APictureOfAnotherSizeThanOfferedComesWhole)
{
    const std::unique_ptr<SandboxedDecoding> decoding = decode("resized");
    ASSERT_EQ(decoding->error(), nullptr) << decoding->error()->what();
    EXPECT_EQ(decoding->width(), 3);
    EXPECT_EQ(decoding->height(), 1);
    const PixelVector pixels = decoding->takePixels();
    EXPECT_EQ(std::vector<std::uint32_t>(pixels.begin(), pixels.end()), numbered(3));
}

TEST_F(HelperConversation, ABrokenConversationIsAPictureThatCannotBeRead)
{
    for (const char *how : {"short", "mute"}) {
        const std::unique_ptr<SandboxedDecoding> decoding = decode(how);
        ASSERT_NE(decoding->error(), nullptr) << how;
        EXPECT_EQ(std::string(decoding->error()->what()), "画像 fake.png を読み込めません") << how;
        EXPECT_TRUE(decoding->takePixels().empty()) << how;
    }
}

// The descriptors this process has open.
int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
}

TEST_F(HelperConversation, DescriptorsAHelperSendsAreClosed)
{
    // A hundred messages of two descriptors each: the first breaks the conversation, and none of
    // them is left open here.
    const int before = openDescriptors();
    const std::unique_ptr<SandboxedDecoding> decoding = decode("twofold");
    ASSERT_NE(decoding->error(), nullptr);
    EXPECT_EQ(std::string(decoding->error()->what()), "画像 fake.png を読み込めません");
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(HelperConversation, AHelperThatClosesItsSocketAndRunsOnIsEndedAtOnce)
{
    // It sleeps for half a minute; the program neither waits for it nor leaves it running.
    constexpr auto kLongBeforeItWakes = std::chrono::seconds(10);
    const auto started = std::chrono::steady_clock::now();
    {
        const std::unique_ptr<SandboxedDecoding> decoding = decode("sleeper");
        ASSERT_NE(decoding->error(), nullptr);
        EXPECT_EQ(std::string(decoding->error()->what()), "画像 fake.png を読み込めません");
    }
    // The same with the event loop, as the window waits.
    SandboxedDecoding decoding(input, QByteArray("sleeper"), QStringLiteral("fake.png"),
                               SandboxedDecoding::Purpose::Picture, 0, PictureLimits());
    QSignalSpy finished(&decoding, &SandboxedDecoding::finished);
    EXPECT_TRUE(finished.wait(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kLongBeforeItWakes).count())));
    ASSERT_NE(decoding.error(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kLongBeforeItWakes);
}

TEST_F(HelperConversation, AHelperGetsNoDescriptorButItsOwn)
{
    // A descriptor that another thread opened without closing it on exec stays out of the
    // helper, as does every other of this process.
    const int stray = ::dup(input);
    ASSERT_GE(stray, 0);
    const std::unique_ptr<SandboxedDecoding> decoding = decode("others");
    ::close(stray);
    ASSERT_EQ(decoding->error(), nullptr);
    const PixelVector pixels = decoding->takePixels();
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0], 0u);
}

TEST_F(HelperConversation, APreviewGetsNoMoreMemoryThanAPreviewMayTake)
{
    // A thumbnail of 8000 x 8000 pixels would take 244 MiB: the helper breaks the conversation
    // by offering it, and gets no pipe for it.
    const std::unique_ptr<SandboxedDecoding> decoding =
        decode("vast", SandboxedDecoding::Purpose::Preview);
    ASSERT_NE(decoding->error(), nullptr);
    EXPECT_EQ(std::string(decoding->error()->what()), "画像 fake.png を読み込めません");
}

// What the real helper says, and how it ends, when its program ends before sending a request,
// or when a person starts it by hand.
struct HelperEnd
{
    int exitCode = -1;
    QString said;
};

HelperEnd startHelper(bool byProgram)
{
    int pair[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    QProcess helper;
    if (byProgram) {
        // As the program gives it: its end of the socket as descriptor 4.
        helper.setChildProcessModifier([end = pair[1]] { ::dup2(end, kHelperSocket); });
    }
    helper.start(QStringLiteral(VRELL_DECODER), {});
    EXPECT_TRUE(helper.waitForStarted());
    // The program ends: its end of the socket closes with it.
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_TRUE(helper.waitForFinished(10'000));
    return {helper.exitCode(), QString::fromLocal8Bit(helper.readAllStandardError())};
}

TEST(QuietHelper, ASpareWhoseProgramEndsGoesWithoutAWord)
{
    const HelperEnd end = startHelper(true);
    EXPECT_EQ(end.exitCode, 2);
    EXPECT_EQ(end.said, QString());
}

TEST(QuietHelper, APersonWhoStartsItByHandIsToldWhyItEnds)
{
    const HelperEnd end = startHelper(false);
    EXPECT_EQ(end.exitCode, 2);
    EXPECT_EQ(end.said,
              QStringLiteral("vrell-decode: not to be started by hand; the program starts it\n"));
}

// Waits until what is kept ahead of need for program is state, as the program's event loop goes
// on: false when it is not within a long while.
bool spareBecomes(const std::string &program, HelperProcess::Spare state)
{
    constexpr auto kLongWhile = std::chrono::seconds(20);
    const auto until = std::chrono::steady_clock::now() + kLongWhile;
    while (HelperProcess::spare(program) != state) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST_F(HelperConversation, TheHelperKeptReadyIsTakenAndAnotherStartedOnceItIsOver)
{
    HelperProgram::keepSpare(true);
    ASSERT_TRUE(spareBecomes(FAKE_HELPER, HelperProcess::Spare::Ready));
    // The decoding takes the spare, and none is started while the picture is being taken.
    EXPECT_EQ(decode("exact")->error(), nullptr);
    EXPECT_EQ(HelperProcess::spare(FAKE_HELPER), HelperProcess::Spare::None);
    // The next picture, before the event loop has run, starts a helper of its own.
    EXPECT_EQ(decode("exact")->error(), nullptr);
    EXPECT_EQ(HelperProcess::spare(FAKE_HELPER), HelperProcess::Spare::None);
    // The next spare is started from the event loop, once the picture has been taken.
    ASSERT_TRUE(spareBecomes(FAKE_HELPER, HelperProcess::Spare::Ready));
    EXPECT_EQ(decode("exact")->error(), nullptr);
    EXPECT_EQ(HelperProcess::spare(FAKE_HELPER), HelperProcess::Spare::None);
    HelperProgram::keepSpare(false);
}

TEST_F(HelperConversation, AHelperStartedAheadThatHasEndedIsNotTaken)
{
    // The spare is started on a thread of its own, with the environment of the moment.
    qputenv("FAKE_HELPER_ENDS", "1");
    HelperProcess::startSpare(FAKE_HELPER);
    const bool gone = spareBecomes(FAKE_HELPER, HelperProcess::Spare::Gone);
    qunsetenv("FAKE_HELPER_ENDS");
    ASSERT_TRUE(gone);
    const std::unique_ptr<SandboxedDecoding> decoding = decode("exact");
    EXPECT_EQ(decoding->error(), nullptr);
}

TEST_F(HelperConversation, AHelperOfAnotherProgramIsNotTaken)
{
    BitmapFolder folder;
    const QString standIn = folder.path(QStringLiteral("sleeping-helper"));
    QFile script(standIn);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const std::string standInProgram = QFile::encodeName(standIn).toStdString();
    HelperProcess::startSpare(standInProgram);
    ASSERT_TRUE(spareBecomes(standInProgram, HelperProcess::Spare::Ready));
    const std::unique_ptr<SandboxedDecoding> decoding = decode("exact");
    EXPECT_EQ(decoding->error(), nullptr);
    HelperProcess::dropSpare();
}

} // namespace
