// Recording the bleeding in real time: ten seconds of ticks, 100 ms apart as the window's timer
// gives them, with about 4000 slots dripping from cuts made before the first tick. Reports the
// tick on the user-interface thread with its recording and what the recording adds to it, the
// encoding thread's processor time per second recorded (below 1 it keeps up on one core), how long
// finishing takes, and the size of the file.
//
//   build-bench/bench/recording_bench
// Each run takes the recording's own ten seconds.

#include "BleedScenes.h"
#include "core/BleedTick.h"
#include "engine/ClockRandom.h"
#include "engine/CutEngine.h"
#include "picture/Picture.h"
#include "recording/BleedRecording.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using Milliseconds = std::chrono::duration<double, std::milli>;

double processorSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

void recordInRealTime(benchmark::State &state, Scene scene)
{
    for (auto _ : state) {
        // The same cuts and drips without a recording, in step, give the engine's own tick.
        Picture plain = makePicture(scene);
        ClockRandom plainRandom(kSeed);
        CutEngine plainEngine(plainRandom);
        plainEngine.setPictureTarget(&plain);
        cut(plainEngine, scene);

        Picture picture = makePicture(scene);
        ClockRandom random(kSeed);
        CutEngine engine(random);
        const double processStart = processorSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadStart = processorSeconds(CLOCK_THREAD_CPUTIME_ID);
        const Clock::time_point startedAt = Clock::now();
        BleedRecording recording(picture);
        const Milliseconds startTime = Clock::now() - startedAt;
        engine.setPictureTarget(&recording.pictureTarget());
        cut(engine, scene);

        Milliseconds plainTicks{0};
        Milliseconds recordedTicks{0};
        Milliseconds longestRecordingTick{0};
        int slots = 0;
        for (int i = 1; i <= kTicks; ++i) {
            std::this_thread::sleep_until(startedAt + i * kBleedTick);
            Clock::time_point at = Clock::now();
            plainEngine.tmVrellTimer();
            plainTicks += Clock::now() - at;

            at = Clock::now();
            engine.tmVrellTimer();
            const Clock::time_point painted = Clock::now();
            recording.tick();
            const Clock::time_point recorded = Clock::now();
            recordedTicks += recorded - at;
            longestRecordingTick = std::max<Milliseconds>(longestRecordingTick, recorded - painted);
        }
        for (int i = 1; i <= kSlotCount; ++i) {
            slots += engine.store.dripLeft[i] > 0 ? 1 : 0;
        }
        const bool keptUp = recording.state() == RecordingState::Recording;
        const Clock::time_point finishing = Clock::now();
        const std::size_t fileBytes = recording.finish().size();
        const Milliseconds finishTime = Clock::now() - finishing;
        const double encoderSeconds = (processorSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) -
                                      (processorSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart);

        state.counters["ui_ms_per_tick"] = recordedTicks.count() / kTicks;
        state.counters["ui_added_ms_per_tick"] = (recordedTicks - plainTicks).count() / kTicks;
        state.counters["ui_longest_recording_tick_ms"] = longestRecordingTick.count();
        state.counters["start_ms"] = startTime.count();
        state.counters["encoder_cpu_s_per_s"] =
            encoderSeconds / Seconds(kTicks * kBleedTick).count();
        state.counters["finish_ms"] = finishTime.count();
        state.counters["file_KB"] = static_cast<double>(fileBytes) / 1024.0;
        state.counters["slots_dripping_at_end"] = slots;
        state.counters["kept_up"] = keptUp ? 1 : 0;
    }
}
BENCHMARK_CAPTURE(recordInRealTime, desktop_3840x2160, Scene::Desktop4K)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recordInRealTime, photo_1920x1080, Scene::Photo)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recordInRealTime, blank_start_400x300, Scene::BlankStart)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
