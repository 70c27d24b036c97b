#include "engine/ClockRandom.h"
#include "engine/CutEngine.h"

#include <benchmark/benchmark.h>

namespace {

// Counts pixels instead of drawing them, so that the figures are the engine's own cost.
class CountingTarget final : public PaintTarget
{
public:
    void setPixel(int x, int y, TColor color) override
    {
        benchmark::DoNotOptimize(x + y + static_cast<int>(color));
        ++count;
    }
    long count = 0;
};

// One tick with every usable slot dripping. The drip lengths are far longer than the run, so the
// slots stay active through every iteration.
void BM_TickAllSlotsDripping(benchmark::State &state)
{
    ClockRandom random(1);
    CountingTarget window;
    CountingTarget picture;
    CutEngine engine(random);
    engine.setWindowTarget(&window);
    engine.setPictureTarget(&picture);
    for (int i = 1; i <= kUsableSlots; ++i) {
        engine.store.cutX[i] = i % 400;
        engine.store.cutY[i] = i / 400;
        engine.store.dripLeft[i] = 1 << 30;
    }
    for (auto _ : state) {
        engine.tmVrellTimer();
    }
    state.counters["pixels/tick"] =
        benchmark::Counter(static_cast<double>(window.count), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TickAllSlotsDripping)->Unit(benchmark::kMicrosecond);

// Tracing a 4000-pixel line: record every pixel with its drip length and paint it twice.
void BM_TraceLine4000(benchmark::State &state)
{
    ClockRandom random(1);
    CountingTarget window;
    CountingTarget picture;
    CutEngine engine(random);
    engine.setWindowTarget(&window);
    engine.setPictureTarget(&picture);
    for (auto _ : state) {
        engine.FormMouseDown(0, 0);
        engine.FormMouseMove(4000, 1234);
        engine.FormMouseUp();
    }
    state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_TraceLine4000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
