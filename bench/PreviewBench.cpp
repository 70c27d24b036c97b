// The open dialog's preview of an 8000 x 8000 bitmap, 24-bit and RLE8: the whole picture decoded
// and scaled down with Qt, as the pane once did, beside the thumbnail made while the rows are
// decoded, and beside reading the file's bytes once, which no preview can beat. Each benchmark
// also reports the most memory it held at once: heap_MiB, the peak of what was allocated with
// new (all the picture's and the thumbnail's memory), and rss_MiB, the growth of the process's
// peak resident size (VmHWM, reset first). Run by hand on a Release build; the files sit in the
// page cache for all.

#include "../tests/bmp/BmpBuilder.h"
#include "BenchFolder.h"
#include "bmp/BitmapFile.h"
#include "bmp/Thumbnail.h"
#include "picture/Picture.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <new>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Bytes allocated with new and not yet deleted, and the most there were since the last reset.
std::size_t liveHeap = 0;
std::size_t peakHeap = 0;

void *counted(void *memory)
{
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    liveHeap += ::malloc_usable_size(memory);
    peakHeap = std::max(peakHeap, liveHeap);
    return memory;
}

void uncounted(void *memory)
{
    if (memory != nullptr) {
        liveHeap -= ::malloc_usable_size(memory);
        std::free(memory);
    }
}

} // namespace

void *operator new(std::size_t size)
{
    return counted(std::malloc(size));
}

void *operator new(std::size_t size, std::align_val_t align)
{
    const auto alignment = static_cast<std::size_t>(align);
    return counted(std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment));
}

void operator delete(void *memory) noexcept
{
    uncounted(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    uncounted(memory);
}

void operator delete(void *memory, std::align_val_t) noexcept
{
    uncounted(memory);
}

void operator delete(void *memory, std::size_t, std::align_val_t) noexcept
{
    uncounted(memory);
}

namespace {

constexpr int kSide = 8000;
constexpr int kThumbnailSide = 160;

// RLE8 rows of runs 1 to 32 pixels long with now and then an absolute stretch, as a paint
// program writes a picture of flat areas.
std::vector<std::uint8_t> rleFile()
{
    BmpLayout layout;
    layout.width = kSide;
    layout.height = kSide;
    layout.bitCount = 8;
    layout.compression = kBiRle8;
    for (int i = 0; i < 256; ++i) {
        layout.palette.push_back(static_cast<TColor>(i * 0x010305));
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(1, 32);
    std::uniform_int_distribution<int> index(0, 255);
    auto &stream = layout.pixelData;
    for (int row = 0; row < kSide; ++row) {
        for (int x = 0; x < kSide;) {
            const int count = std::min(length(random), kSide - x);
            if (count >= 3 && count % 8 == 0) {
                stream.push_back(0);
                stream.push_back(static_cast<std::uint8_t>(count));
                for (int i = 0; i < count; ++i) {
                    stream.push_back(static_cast<std::uint8_t>(index(random)));
                }
            } else {
                stream.push_back(static_cast<std::uint8_t>(count));
                stream.push_back(static_cast<std::uint8_t>(index(random)));
            }
            x += count;
        }
        stream.insert(stream.end(), {0, 0});
    }
    stream.insert(stream.end(), {0, 1});
    return buildBmp(layout);
}

// The two files, made once for the whole run and removed at exit.
class BenchFiles
{
public:
    BenchFiles() : folder_("preview-bench")
    {
        saveBitmapFile(noisePicture(kSide), rgb24());
        const std::vector<std::uint8_t> bytes = rleFile();
        std::ofstream(rle8(), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    std::string rgb24() const { return folder_.file("rgb24.bmp"); }
    std::string rle8() const { return folder_.file("rle8.bmp"); }

private:
    BenchFolder folder_;
};

const BenchFiles &files()
{
    static const BenchFiles instance;
    return instance;
}

const std::string &fileOf(const benchmark::State &state)
{
    static const std::string rgb24 = files().rgb24();
    static const std::string rle8 = files().rle8();
    return state.range(0) == 0 ? rgb24 : rle8;
}

// A field of /proc/self/status in KiB.
long statusKiB(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field + ":") {
            status >> value;
            return value;
        }
    }
    return 0;
}

// Measures the peaks of memory over a benchmark's loop, above the memory held before it.
class PeakMemory
{
public:
    PeakMemory()
    {
        // Writing 5 resets the peak to the current resident size (proc(5), clear_refs).
        std::ofstream("/proc/self/clear_refs") << "5";
        residentBefore_ = statusKiB("VmRSS");
        heapBefore_ = liveHeap;
        peakHeap = liveHeap;
    }
    void report(benchmark::State &state) const
    {
        constexpr double kMiB = 1024.0 * 1024.0;
        state.counters["heap_MiB"] = static_cast<double>(peakHeap - heapBefore_) / kMiB;
        state.counters["rss_MiB"] =
            static_cast<double>(statusKiB("VmHWM") - residentBefore_) / 1024.0;
    }

private:
    long residentBefore_ = 0;
    std::size_t heapBefore_ = 0;
};

// The pane as it was: the whole picture decoded, then scaled down smoothly by Qt.
void previewByFullDecode(benchmark::State &state)
{
    const std::string &file = fileOf(state);
    const PeakMemory peak;
    for (auto _ : state) {
        Picture picture;
        loadBitmapFile(picture, file, {});
        const QImage image(reinterpret_cast<const uchar *>(picture.bits()), picture.width(),
                           picture.height(), qsizetype{picture.width()} * 4, QImage::Format_RGB32);
        const QImage thumbnail = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
    peak.report(state);
}

void previewWhileDecoding(benchmark::State &state)
{
    const std::string &file = fileOf(state);
    const PeakMemory peak;
    for (auto _ : state) {
        const Thumbnail thumbnail = thumbnailOfFile(file, kThumbnailSide, {});
        benchmark::DoNotOptimize(thumbnail.pixels.data());
    }
    peak.report(state);
}

// The file's bytes read once, a mebibyte at a time into the same buffer.
void readFileOnce(benchmark::State &state)
{
    const std::string &file = fileOf(state);
    const PeakMemory peak;
    for (auto _ : state) {
        std::vector<char> buffer(std::size_t{1} << 20);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    peak.report(state);
}

void argumentNames(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("rle8")->Arg(0)->Arg(1);
}

} // namespace

// Run with --benchmark_enable_random_interleaving=true, so that the repetitions of both take
// turns and neither gets the machine only while it is quieter.
BENCHMARK(previewByFullDecode)
    ->Apply(argumentNames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(previewWhileDecoding)
    ->Apply(argumentNames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly();

BENCHMARK(readFileOnce)
    ->Apply(argumentNames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly();

BENCHMARK_MAIN();
