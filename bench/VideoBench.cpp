// Sharing a recording as an MP4 video: ten seconds of bleeding, recorded as the window records it,
// converted frame by frame. Reports the conversion's time against the recording's own length
// (below 1 it converts faster than it plays), the video's size per second, and how many slots
// dripped.
//
//   build-bench/bench/video_bench

#include "BleedScenes.h"
#include "core/BleedTick.h"
#include "engine/ClockRandom.h"
#include "recording/BleedRecording.h"
#include "video/RecordingVideo.h"
#include "webp/AnimationBytes.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>

namespace {

using Seconds = std::chrono::duration<double>;

// The recording of the scene's ten seconds, made as fast as the encoder goes.
AnimationBytes recordingOf(Scene scene, int *dripping)
{
    Picture picture = makePicture(scene);
    ClockRandom random(kSeed);
    CutEngine engine(random);
    RecordingSettings settings;
    settings.maxLagTicks = kTicks;
    BleedRecording recording(picture, settings);
    engine.setPictureTarget(&recording.pictureTarget());
    cut(engine, scene);
    *dripping = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        *dripping += engine.store.dripLeft[slot] > 0 ? 1 : 0;
    }
    for (int i = 0; i < kTicks; ++i) {
        engine.tmVrellTimer();
        recording.tick();
    }
    return recording.finish();
}

void convertToMp4(benchmark::State &state, Scene scene)
{
    int dripping = 0;
    const AnimationBytes recording = recordingOf(scene, &dripping);
    const Seconds length = kTicks * kBleedTick;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<std::vector<std::uint8_t>> video =
            recordingAsMp4(recording, [](double) { return true; });
        bytes = video ? video->size() : 0;
    }
    state.counters["seconds_per_recorded_second"] =
        benchmark::Counter(length.count(), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    state.counters["video_KB_per_s"] = static_cast<double>(bytes) / 1024.0 / length.count();
    state.counters["recording_KB"] = static_cast<double>(recording.size()) / 1024.0;
    state.counters["slots_dripping"] = dripping;
}

} // namespace

BENCHMARK_CAPTURE(convertToMp4, photo_1920x1080, Scene::Photo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(convertToMp4, desktop_3840x2160, Scene::Desktop4K)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
