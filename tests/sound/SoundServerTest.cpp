// The program's sound as a user has it: a real main window, on Qt's offscreen platform, cut with
// the mouse and left to bleed, played through a real PulseAudio server of the test's own, whose
// null sink's monitor the test records.

#include "MonitorRecording.h"
#include "PulseServer.h"
#include "StandardErrorCapture.h"
#include "windows/ErrorGuard.h"
#include "windows/LastingSettings.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Clock = MonitorRecording::Clock;

// Levels against full scale, as root mean squares.
constexpr double kHeard = 0.003; // -50 dB: clearly there
// Short drips, so that the bleeding ends within seconds: 1 to 7 pixels each.
constexpr int kShortDrips = 8;
// How long the test waits for the stream to close once everything is still: its second of
// silence, the server's reply and some room.
constexpr auto kStreamCloses = 2500ms;
// How far the monitor's recording lags behind what the program plays: the sink's buffer.
constexpr auto kMonitorLag = 100ms;

class SoundServer : public testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<PulseServer>();
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
        qputenv("PULSE_SERVER", server->address().toUtf8());
        startRecording();
        QFile::remove(LastingSettings::fileName());
        ErrorGuard::setReporter([this](const QString &message) { errorBoxes << message; });
        startWindow();
    }
    void TearDown() override
    {
        window.reset();
        ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
    }

    void startWindow()
    {
        window = std::make_unique<TfrmMain>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->engine().store.bleedVolume = kShortDrips;
    }
    void switchSound() { window->findChild<QAction *>(QStringLiteral("mnSound"))->trigger(); }
    // Records the null sink's monitor from now on.
    void startRecording()
    {
        recording = std::make_unique<MonitorRecording>(server->address(), PulseServer::kMonitor);
        ASSERT_TRUE(recording->isRecording()) << recording->failure().toStdString();
        server->resumeSink();
    }

    // A drag of moves steps of step pixels to the right, one every 10 ms, as a hand cuts at
    // 100 steps a second; the event loop runs between them, ticks included.
    void cut(QPoint from, int moves, int step)
    {
        QWindow *handle = window->windowHandle();
        const auto at = [this](QPoint client) {
            return window->canvas()->mapTo(window.get(), client);
        };
        QTest::mousePress(handle, Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= moves; ++i) {
            QTest::qWait(10);
            QTest::mouseMove(handle, at(from + QPoint(i * step, 0)));
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(from + QPoint(moves * step, 0)));
    }
    // Runs the event loop until nothing drips, and at most a while.
    void bleedOut()
    {
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !window->engine().store.isDripping(); }, 20000));
    }
    static bool isHeldBy(const QString &listing)
    {
        return listing.contains(QStringLiteral("application.name = \"ゾルヴァン\""));
    }

    std::unique_ptr<PulseServer> server;
    std::unique_ptr<MonitorRecording> recording;
    std::unique_ptr<TfrmMain> window;
    QStringList errorBoxes;
};

TEST_F(SoundServer, CutAndBleedingAreHeardAndTheStreamClosesWhenAllIsStill)
{
    switchSound();
    const Clock::time_point start = Clock::now();
    QTest::qWait(300);
    EXPECT_FALSE(isHeldBy(server->clients())) << "a connection before any sound";

    const Clock::time_point cutStart = Clock::now();
    cut(QPoint(20, 20), 30, 8);
    const Clock::time_point cutEnd = Clock::now();
    // One stream, named after the program, with the role of a game's sound.
    const QString streams = server->sinkInputs();
    EXPECT_EQ(streams.count(QStringLiteral("application.name = \"ゾルヴァン\"")), 1)
        << streams.toStdString();
    EXPECT_TRUE(streams.contains(QStringLiteral("media.role = \"game\"")));
    EXPECT_TRUE(streams.contains(QStringLiteral("media.name = \"効果音\"")));
    EXPECT_TRUE(streams.contains(QStringLiteral("application.id = \"jp.qvz.Vrell\"")));

    bleedOut();
    const Clock::time_point bleedEnd = Clock::now();
    QTest::qWait(std::chrono::duration_cast<std::chrono::milliseconds>(kStreamCloses).count());

    EXPECT_EQ(recording->level(start, cutStart), 0.0) << "sound before the cut";
    EXPECT_GT(recording->level(cutStart + 50ms, cutEnd), kHeard) << "the knife was not heard";
    // The knife is gone 100 ms after the cut; what follows is the patter of the drips.
    EXPECT_GT(recording->level(cutEnd + 200ms + kMonitorLag, bleedEnd), kHeard / 3)
        << "the drips were not heard";
    EXPECT_EQ(recording->level(bleedEnd + 500ms + kMonitorLag, Clock::now()), 0.0)
        << "sound after the bleeding ended";
    EXPECT_FALSE(isHeldBy(server->sinkInputs())) << "the stream stayed open";
    EXPECT_FALSE(isHeldBy(server->clients())) << "the connection stayed open";
}

TEST_F(SoundServer, SwitchedOffMakesNoSoundAndNoStream)
{
    const Clock::time_point start = Clock::now();
    cut(QPoint(20, 20), 30, 8);
    EXPECT_FALSE(isHeldBy(server->clients()));
    QTest::qWait(500);
    EXPECT_FALSE(isHeldBy(server->clients()));
    bleedOut();
    EXPECT_FALSE(window->sound().isPrepared());
    EXPECT_EQ(recording->level(start, Clock::now()), 0.0);
}

// The context switches of the program's audio threads so far; none when there is none.
std::optional<long> audioThreadSwitches()
{
    std::optional<long> switches;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "vrell-sound") {
            continue;
        }
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.endsWith("ctxt_switches") || line.contains("ctxt_switches:")) {
                switches = switches.value_or(0) + line.split(':').last().trimmed().toLong();
            }
        }
    }
    return switches;
}

TEST_F(SoundServer, IdleProgramWakesNothingAndHoldsNoStream)
{
    switchSound();
    cut(QPoint(20, 20), 10, 8);
    bleedOut();
    QTest::qWait(std::chrono::duration_cast<std::chrono::milliseconds>(kStreamCloses).count());
    ASSERT_FALSE(isHeldBy(server->clients()));

    const std::optional<long> before = audioThreadSwitches();
    ASSERT_TRUE(before.has_value()) << "no audio thread";
    QTest::qWait(2000);
    EXPECT_EQ(audioThreadSwitches(), before) << "the idle audio thread woke up";
    EXPECT_FALSE(isHeldBy(server->clients()));
}

TEST_F(SoundServer, ProgramGoesOnWhenTheServerGoesAwayAndSoundsWhenItIsBack)
{
    switchSound();
    const StandardErrorCapture standardError;
    cut(QPoint(20, 20), 10, 8);
    ASSERT_TRUE(isHeldBy(server->sinkInputs()));

    // Gone in the middle of the bleeding; the window cuts and bleeds on.
    server->stop();
    cut(QPoint(20, 60), 20, 8);
    QTest::qWait(300);
    cut(QPoint(20, 100), 20, 8);
    // The default bleed colour, dark red, as the picture holds it. The audio thread finds the
    // server gone in its own time, and says so once.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return window->picture().pixel(100, 100) == 0xffcc0000u;
    })) << "the cut was not painted";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !standardError.programLines().isEmpty(); }))
        << "nothing said of the server";
    const QStringList said = standardError.programLines();
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("sound server")))
        << said.first().toStdString();

    bleedOut();
    server->start();
    ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
    startRecording();
    // A server found missing is tried again a second later: cuts until one is heard, each as
    // long as the one before the server went, and heard as the monitor catches up with it.
    bool heard = false;
    for (int y = 140; !heard && y <= 240; y += 20) {
        const Clock::time_point cutStart = Clock::now();
        cut(QPoint(20, y), 30, 8);
        const Clock::time_point cutEnd = Clock::now();
        heard = QTest::qWaitFor(
            [&] { return recording->level(cutStart + 50ms, cutEnd + kMonitorLag) > kHeard; }, 1000);
    }
    EXPECT_TRUE(heard) << "no sound once back";
    EXPECT_TRUE(isHeldBy(server->sinkInputs()));
    EXPECT_EQ(standardError.programLines().size(), 1);
}

TEST_F(SoundServer, SoundSwitchedOnInAnEarlierRunIsHeardFromTheFirstCut)
{
    switchSound();
    window.reset();
    startWindow();
    // Loaded only once the window is up, or by the first sound, whichever comes first.
    EXPECT_FALSE(window->sound().isPrepared());
    const Clock::time_point cutStart = Clock::now();
    cut(QPoint(20, 20), 30, 8);
    EXPECT_TRUE(window->sound().isPrepared());
    EXPECT_GT(recording->level(cutStart + 50ms, Clock::now()), kHeard);
}

} // namespace
