// The sound's costs: the mixing alone, while a cut sounds and while 4000 drips patter; the audio
// thread's CPU time through the real stream, libpulse's work included, against the time it plays;
// the audio thread's wake-ups while the program is idle; and the time from the mouse event that
// cuts the first pixel to its sound arriving at the sound server.
//
// It starts a PulseAudio server of its own with a null sink, as the tests do, and records the
// sink's monitor. The latency is measured to the moment the first sound arrives from the monitor:
// the time the sound takes to reach the server, plus the sink's rendering of it and the 5 ms
// pieces the recording comes in, so an upper bound of the time to the server.

#include "app/VrellApplication.h"
#include "sound/SoundEffects.h"
#include "sound/SoundFormat.h"
#include "sound/SoundModule.h"
#include "tests/sound/MixingRun.h"
#include "tests/sound/MonitorRecording.h"
#include "tests/sound/PulseServer.h"
#include "tests/support/PrivateConfiguration.h"
#include "windows/LastingSettings.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const SoundIdentity kIdentity{"ゾルヴァン", "jp.qvz.Vrell", "vrell", "効果音"};
// How long the stream takes to close once all is still, with room to spare.
constexpr auto kStreamCloses = 1600ms;

// The running time of the program's audio threads so far, in seconds, from the scheduler's own
// count; and their context switches, voluntary and not.
struct AudioThreads
{
    double cpuSeconds = 0;
    long switches = 0;
    int count = 0;
};

AudioThreads audioThreads()
{
    AudioThreads threads;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "vrell-sound") {
            continue;
        }
        ++threads.count;
        QFile schedule(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (schedule.open(QIODevice::ReadOnly)) {
            threads.cpuSeconds += schedule.readAll().split(' ').first().toDouble() / 1e9;
        }
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.contains("ctxt_switches:")) {
                    threads.switches += line.split(':').last().trimmed().toLong();
                }
            }
        }
    }
    return threads;
}

// The mixing alone, as the server asks for it: 10 ms at a time. The counter is the share of one
// core that mixing takes while it plays in real time.
void mix(benchmark::State &state, double pixelsPerSecond, int drips)
{
    MixingRun run;
    constexpr int kChunkMilliseconds = 1000;
    // A second of sound first, so that every voice is in its steady state.
    run.run(kChunkMilliseconds, pixelsPerSecond, drips);
    for (auto _ : state) {
        run.samples.clear();
        run.results.clear();
        run.run(kChunkMilliseconds, pixelsPerSecond, drips);
        benchmark::DoNotOptimize(run.samples.data());
    }
    state.counters["share_of_a_core"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChunkMilliseconds / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void mixWhileCutting(benchmark::State &state)
{
    mix(state, 1500, 0);
}
BENCHMARK(mixWhileCutting)->Unit(benchmark::kMicrosecond);

void mixWhile4000DripsBleed(benchmark::State &state)
{
    mix(state, 0, 4000);
}
BENCHMARK(mixWhile4000DripsBleed)->Unit(benchmark::kMicrosecond);

void mixWhileCuttingOver4000Drips(benchmark::State &state)
{
    mix(state, 1500, 4000);
}
BENCHMARK(mixWhileCuttingOver4000Drips)->Unit(benchmark::kMicrosecond);

// The program's sound through the server for seconds, fed as the user-interface thread feeds it:
// a cut's pixels every 10 ms and a tick's drips every 100 ms. The counter is the audio thread's
// CPU time against the time it played, its whole work: libpulse's main loop, the stream's
// requests and the mixing.
void playThroughTheServer(benchmark::State &state, int pixelsPerMove, int drips)
{
    PulseServer server;
    if (!server.isRunning()) {
        state.SkipWithError(server.failure().toStdString().c_str());
        return;
    }
    const MonitorRecording recording(server.address(), PulseServer::kMonitor);
    server.resumeSink();
    qputenv("PULSE_SERVER", server.address().toUtf8());
    SoundEffects sound(kIdentity);
    sound.setSwitch(SoundSwitch::On);
    sound.prepare();
    if (!sound.isPrepared() || !recording.isRecording()) {
        state.SkipWithError("the sound or the recording did not start");
        return;
    }
    constexpr auto kPlayed = 5s;
    double cpu = 0;
    double played = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const AudioThreads before = audioThreads();
        for (int tick = 0; Clock::now() - start < kPlayed; ++tick) {
            if (pixelsPerMove > 0) {
                sound.cutPainted(pixelsPerMove);
            }
            if (drips > 0 && tick % 10 == 0) {
                sound.dripped(drips);
            }
            std::this_thread::sleep_until(start + (tick + 1) * 10ms);
        }
        cpu += audioThreads().cpuSeconds - before.cpuSeconds;
        played += std::chrono::duration<double>(Clock::now() - start).count();
        // What was measured must have been heard, the last second of it at least.
        if (recording.level(start + kPlayed - 1s, Clock::now()) == 0.0) {
            state.SkipWithError("nothing was heard");
            return;
        }
    }
    state.counters["share_of_a_core"] = cpu / played;
    state.counters["audio_threads"] = audioThreads().count;
}

void audioThreadWhileCutting(benchmark::State &state)
{
    playThroughTheServer(state, 15, 0);
}
BENCHMARK(audioThreadWhileCutting)->Unit(benchmark::kSecond)->Iterations(1);

void audioThreadWhile4000DripsBleed(benchmark::State &state)
{
    playThroughTheServer(state, 0, 4000);
}
BENCHMARK(audioThreadWhile4000DripsBleed)->Unit(benchmark::kSecond)->Iterations(1);

// A program with sound on that neither cuts nor bleeds: the audio thread's context switches over
// ten seconds, once its stream has closed. The counter should be 0.
void idleWakeUps(benchmark::State &state)
{
    PulseServer server;
    if (!server.isRunning()) {
        state.SkipWithError(server.failure().toStdString().c_str());
        return;
    }
    const MonitorRecording recording(server.address(), PulseServer::kMonitor);
    server.resumeSink();
    qputenv("PULSE_SERVER", server.address().toUtf8());
    SoundEffects sound(kIdentity);
    sound.setSwitch(SoundSwitch::On);
    sound.cutPainted(10);
    // Until the program has sounded, closed its stream and left the server.
    std::this_thread::sleep_for(kStreamCloses);
    while (server.clients().contains(QStringLiteral("ゾルヴァン"))) {
        std::this_thread::sleep_for(100ms);
    }
    long switches = 0;
    for (auto _ : state) {
        const AudioThreads before = audioThreads();
        std::this_thread::sleep_for(10s);
        switches += audioThreads().switches - before.switches;
    }
    state.counters["wakeups_per_second"] =
        static_cast<double>(switches) / (10.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(idleWakeUps)->Unit(benchmark::kSecond)->Iterations(1);

// From the mouse move that cuts the first pixel, in the real window, to its sound at the server,
// each time from a closed stream, as after a pause: the server is connected, the stream opened and
// its first samples written. The counters are the median and the slowest of 20 in milliseconds.
void firstSoundOfACut(benchmark::State &state)
{
    PulseServer server;
    if (!server.isRunning()) {
        state.SkipWithError(server.failure().toStdString().c_str());
        return;
    }
    const MonitorRecording recording(server.address(), PulseServer::kMonitor);
    server.resumeSink();
    qputenv("PULSE_SERVER", server.address().toUtf8());
    QFile::remove(LastingSettings::fileName());
    TfrmMain window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !recording.isRecording()) {
        state.SkipWithError("no window or no recording");
        return;
    }
    // Cut pixels do not drip: only the knife sounds.
    window.engine().store.bleedVolume = 0;
    window.findChild<QAction *>(QStringLiteral("mnSound"))->trigger();
    QWindow *handle = window.windowHandle();
    const auto at = [&window](QPoint client) { return window.canvas()->mapTo(&window, client); };
    constexpr int kCuts = 20;
    constexpr float kSound = 1e-4f;
    std::vector<double> latencies;
    for (auto _ : state) {
        for (int cut = 0; cut < kCuts; ++cut) {
            const QPoint from(20, 10 + cut * 10);
            QTest::mousePress(handle, Qt::LeftButton, {}, at(from));
            QTest::qWait(5);
            const Clock::time_point moved = Clock::now();
            QTest::mouseMove(handle, at(from + QPoint(10, 0)));
            for (int step = 2; step <= 5; ++step) {
                QTest::qWait(10);
                QTest::mouseMove(handle, at(from + QPoint(10 * step, 0)));
            }
            QTest::mouseRelease(handle, Qt::LeftButton, {}, at(from + QPoint(50, 0)));
            QTest::qWait(
                std::chrono::duration_cast<std::chrono::milliseconds>(kStreamCloses).count());
            const std::optional<Clock::time_point> heard = recording.firstSoundAfter(moved, kSound);
            if (!heard) {
                state.SkipWithError("a cut was not heard");
                return;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(*heard - moved).count());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["slowest_ms"] = latencies.back();
    state.counters["fastest_ms"] = latencies.front();
}
BENCHMARK(firstSoundOfACut)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    const PrivateConfiguration configuration;
    SoundModule::setFileName(VRELL_SOUND_MODULE);
    VrellApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
