// Load and save of a 4096 x 4096 24-bit BMP file: the picture's own reader and writer side by
// side with Qt's QImage on the same file, and with reading the file's bytes into memory, which no
// loader can beat. Run by hand on a Release build; the file sits in the page cache for all. Also
// the resizes of a window's frame being dragged, and 4096 x 4096 32-bit files: opaque, the way
// most programs write them, beside ones with alpha, which is laid on white and must cost at most
// 1.3 times as much, and ones whose header gives alpha that is 0 throughout.
//
// The picture's pixel memory asks for transparent huge pages, and on machines where first
// touching memory is slow that alone decides the race. To compare the codecs on equal memory, run
// a second time with GLIBC_TUNABLES=glibc.malloc.hugetlb=1, which gives every large malloc()
// huge pages, QImage's and the plain read's included.

#include "../tests/bmp/BmpBuilder.h"
#include "BenchFolder.h"
#include "bmp/BitmapFile.h"
#include "bmp/BmpWriter.h"
#include "picture/Picture.h"
#include "picture/PixelAllocator.h"
#include "storage/ByteSink.h"

#include <QImage>
#include <QSaveFile>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSide = 4096;

// How the fourth byte of a 32-bit file's pixels is meant.
enum class FourthByte
{
    Unused,    // A 40-byte header with BI_RGB: 0 throughout.
    Alpha,     // A V5 header with an alpha mask: random.
    ZeroAlpha, // A V5 header with an alpha mask: 0 throughout.
};

// A kSide x kSide 32-bit file of random colours.
std::vector<std::uint8_t> rgb32File(FourthByte fourthByte)
{
    std::mt19937 random(32);
    std::uniform_int_distribution<std::uint32_t> words(0, 0xffffffffu);
    const std::uint32_t keep = fourthByte == FourthByte::Alpha ? 0xffffffffu : 0x00ffffffu;
    std::vector<std::vector<std::uint32_t>> rows(kSide, std::vector<std::uint32_t>(kSide));
    for (auto &row : rows) {
        for (auto &word : row) {
            word = words(random) & keep;
        }
    }
    BmpLayout layout;
    layout.width = kSide;
    layout.height = kSide;
    layout.bitCount = 32;
    if (fourthByte != FourthByte::Unused) {
        layout.headerSize = 124;
        layout.compression = kBiBitfields;
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    }
    layout.pixelData = packRows(rows, 32, StoredOrder::BottomUp);
    return buildBmp(layout);
}

void writeFile(const std::string &name, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A folder with the source files, made once for the whole run and removed at exit.
class BenchFiles
{
public:
    BenchFiles() : folder_("picture-bench")
    {
        saveBitmapFile(noisePicture(kSide), source());
        writeFile(rgb32(FourthByte::Unused), rgb32File(FourthByte::Unused));
        writeFile(rgb32(FourthByte::Alpha), rgb32File(FourthByte::Alpha));
        writeFile(rgb32(FourthByte::ZeroAlpha), rgb32File(FourthByte::ZeroAlpha));
    }

    std::string source() const { return folder_.file("source.bmp"); }
    std::string rgb32(FourthByte fourthByte) const
    {
        switch (fourthByte) {
        case FourthByte::Unused:
            return folder_.file("rgb32.bmp");
        case FourthByte::Alpha:
            return folder_.file("rgba32.bmp");
        case FourthByte::ZeroAlpha:
            return folder_.file("rgba32-zero.bmp");
        }
        return {};
    }
    std::string target(const char *name) const { return folder_.file(name); }
    std::int64_t sourceSize() const
    {
        return static_cast<std::int64_t>(std::filesystem::file_size(source()));
    }

private:
    BenchFolder folder_;
};

const BenchFiles &files()
{
    static const BenchFiles instance;
    return instance;
}

void reportBytes(benchmark::State &state)
{
    state.SetBytesProcessed(state.iterations() * files().sourceSize());
}

void pictureLoad(benchmark::State &state)
{
    for (auto _ : state) {
        Picture picture;
        loadBitmapFile(picture, files().source());
        benchmark::DoNotOptimize(picture.bits());
    }
    reportBytes(state);
}

void pictureLoad32(benchmark::State &state, FourthByte fourthByte)
{
    const std::string name = files().rgb32(fourthByte);
    for (auto _ : state) {
        Picture picture;
        loadBitmapFile(picture, name);
        benchmark::DoNotOptimize(picture.bits());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(name)));
}

void qimageLoad(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image;
        if (!image.load(QString::fromStdString(files().source()), "BMP")) {
            state.SkipWithError("QImage cannot read the file");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    reportBytes(state);
}

// The file's bytes into a buffer of their own: open, size, allocate, read, close.
void plainRead(benchmark::State &state)
{
    for (auto _ : state) {
        const int fd = ::open(files().source().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status
        {};
        ::fstat(fd, &status);
        const auto size = static_cast<std::size_t>(status.st_size);
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, buffer.get() + done, size - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
    reportBytes(state);
}

// The same read into memory from the pixel allocator, which the picture's reader decodes into.
// The difference to plainRead is what first touching fresh memory costs on the machine.
void plainReadPixelMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const int fd = ::open(files().source().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status
        {};
        ::fstat(fd, &status);
        const auto size = static_cast<std::size_t>(status.st_size);
        PixelVector buffer((size + 3) / 4);
        auto *bytes = reinterpret_cast<std::uint8_t *>(buffer.data());
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, bytes + done, size - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    reportBytes(state);
}

// A plain file written in place, as QImage::save() writes it: no temporary file, no flush.
class PlainFileSink final : public ByteSink
{
public:
    explicit PlainFileSink(const std::string &path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {}
    ~PlainFileSink() override { ::close(fd_); }
    PlainFileSink(const PlainFileSink &) = delete;
    PlainFileSink &operator=(const PlainFileSink &) = delete;

    void write(std::span<const std::uint8_t> bytes) override
    {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("short write");
        }
    }

private:
    int fd_;
};

void pictureWriteInPlace(benchmark::State &state)
{
    Picture picture;
    loadBitmapFile(picture, files().source());
    for (auto _ : state) {
        PlainFileSink sink(files().target("in-place.bmp"));
        BmpWriter::write(picture.width(), picture.height(), picture.bits(), sink);
    }
    reportBytes(state);
}

void qimageSaveFile(benchmark::State &state)
{
    QImage image;
    image.load(QString::fromStdString(files().source()), "BMP");
    for (auto _ : state) {
        QSaveFile file(QString::fromStdString(files().target("qsavefile.bmp")));
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") || !file.commit()) {
            state.SkipWithError("QImage cannot write the file");
            return;
        }
    }
    reportBytes(state);
}

void pictureSave(benchmark::State &state)
{
    Picture picture;
    loadBitmapFile(picture, files().source());
    for (auto _ : state) {
        saveBitmapFile(picture, files().target("picture.bmp"));
    }
    reportBytes(state);
}

void qimageSave(benchmark::State &state)
{
    QImage image;
    image.load(QString::fromStdString(files().source()), "BMP");
    for (auto _ : state) {
        if (!image.save(QString::fromStdString(files().target("qimage.bmp")), "BMP")) {
            state.SkipWithError("QImage cannot write the file");
            return;
        }
    }
    reportBytes(state);
}

// A full-HD window's frame dragged smaller and back, four pixels a step, each step resizing the
// picture as the window does: height first, then width. One item is one step.
void pictureResizeDrag(benchmark::State &state)
{
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    constexpr int kSteps = 10;
    constexpr int kStride = 4;
    Picture picture;
    picture.setHeight(kHeight);
    picture.setWidth(kWidth);
    for (auto _ : state) {
        for (int step = 1; step <= 2 * kSteps; ++step) {
            const int shrink = kStride * (step <= kSteps ? step : 2 * kSteps - step);
            picture.setHeight(kHeight - shrink);
            picture.setWidth(kWidth - shrink);
        }
        benchmark::DoNotOptimize(picture.bits());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kSteps);
}

// Both readers must agree on every pixel, or the timings compare different work.
void checkSameResult(benchmark::State &state)
{
    Picture picture;
    loadBitmapFile(picture, files().source());
    QImage image;
    image.load(QString::fromStdString(files().source()), "BMP");
    image = image.convertToFormat(QImage::Format_RGB32);
    bool same = image.width() == picture.width() && image.height() == picture.height();
    for (int y = 0; same && y < kSide; ++y) {
        same = std::equal(picture.bits() + static_cast<std::ptrdiff_t>(y) * kSide,
                          picture.bits() + static_cast<std::ptrdiff_t>(y + 1) * kSide,
                          reinterpret_cast<const std::uint32_t *>(image.constScanLine(y)));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(same);
    }
    if (!same) {
        state.SkipWithError("the readers disagree");
    }
}

} // namespace

BENCHMARK(checkSameResult)->Iterations(1);
BENCHMARK(plainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pictureLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(qimageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pictureLoad32, opaque, FourthByte::Unused)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(pictureLoad32, alpha, FourthByte::Alpha)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(pictureLoad32, zeroAlpha, FourthByte::ZeroAlpha)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(plainReadPixelMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
// A save as the program does it: a temporary file without a name, flushed to the disk, then named
// and renamed over the target.
BENCHMARK(pictureSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(qimageSaveFile)->Unit(benchmark::kMillisecond)->UseRealTime();
// The writers alone: the file written in place, left to the page cache.
BENCHMARK(pictureWriteInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(qimageSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pictureResizeDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
