// Sharing a recording as an MP4 video and as a GIF animation: ten seconds of bleeding, recorded as
// the window records it, converted frame by frame. Reports the conversion's time against the
// recording's own length (below 1 it converts faster than it plays), the file's size per second,
// and how many slots dripped.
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
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>

namespace {

// The most memory the process has held since resetPeakMemory(), in MB: the kernel's high-water
// mark of its resident set. The memory freed before is given back first, so that what the
// conversion takes is counted even where it reuses it.
void resetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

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

enum class Format
{
    Mp4,
    Gif,
};

void convert(benchmark::State &state, Scene scene, Format format)
{
    int dripping = 0;
    const AnimationBytes recording = recordingOf(scene, &dripping);
    const Seconds length = kTicks * kBleedTick;
    std::size_t bytes = 0;
    // The program's bleed, and white.
    const Pixel exact[] = {0xffcc0000u, 0xffffffffu};
    const auto goOn = [](double) { return true; };
    resetPeakMemory();
    const double before = peakMemoryMb();
    for (auto _ : state) {
        const std::optional<std::vector<std::uint8_t>> file =
            format == Format::Mp4 ? recordingAsMp4(recording, goOn)
                                  : recordingAsGif(recording, exact, goOn);
        bytes = file ? file->size() : 0;
    }
    state.counters["seconds_per_recorded_second"] =
        benchmark::Counter(length.count(), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    // What the conversion took beyond the recording itself.
    state.counters["peak_MB"] = peakMemoryMb() - before;
    state.counters["file_KB_per_s"] = static_cast<double>(bytes) / 1024.0 / length.count();
    state.counters["recording_KB"] = static_cast<double>(recording.size()) / 1024.0;
    state.counters["slots_dripping"] = dripping;
}

} // namespace

BENCHMARK_CAPTURE(convert, mp4_photo_1920x1080, Scene::Photo, Format::Mp4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(convert, mp4_desktop_3840x2160, Scene::Desktop4K, Format::Mp4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(convert, gif_photo_1920x1080, Scene::Photo, Format::Gif)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(convert, gif_desktop_3840x2160, Scene::Desktop4K, Format::Gif)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
