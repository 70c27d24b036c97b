// Pictures of other formats than bitmaps, at 4096 x 4096: saving as PNG at the program's
// compression level against Qt's default level, and opening a JPEG through the program against
// the codec's own decode into a new image.

#include "PhotoPicture.h"
#include "files/PictureFile.h"
#include "files/PictureImage.h"
#include "picture/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

constexpr int kSide = 4096;

enum class Content
{
    // A photo: smooth gradients under fine noise, which compresses poorly.
    Photo,
    // The usual carving: white with a few hundred cut lines and their drips.
    CutsOnWhite,
};

Picture makePicture(Content content)
{
    if (content == Content::Photo) {
        return photoPicture(kSide, kSide);
    }
    Picture picture;
    picture.setHeight(kSide);
    picture.setWidth(kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (x % 97 == y % 89 || (x % 211 == 0 && y % 401 < 60)) {
                picture.setPixel(x, y, kDefaultBleedColor);
            }
        }
    }
    return picture;
}

void pngSave(benchmark::State &state, Content content, bool programLevel)
{
    const Picture picture = makePicture(content);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("carved.png"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (programLevel) {
            PictureFile::save(picture, fileName);
        } else {
            // Qt's default level, written the same way: into memory, then to the file.
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "png").write(imageOfPicture(picture));
            QFile file(fileName);
            file.open(QIODevice::WriteOnly);
            file.write(encoded);
        }
        state.PauseTiming();
        bytes = QFileInfo(fileName).size();
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK_CAPTURE(pngSave, photo_program_level, Content::Photo, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pngSave, photo_qt_default_level, Content::Photo, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pngSave, cuts_program_level, Content::CutsOnWhite, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pngSave, cuts_qt_default_level, Content::CutsOnWhite, false)
    ->Unit(benchmark::kMillisecond);

void jpegOpen(benchmark::State &state, bool throughProgram)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("photo.jpg"));
    imageOfPicture(makePicture(Content::Photo)).save(fileName, "jpeg", 90);
    PictureLimits limits;
    qint64 pixels = 0;
    for (auto _ : state) {
        if (throughProgram) {
            Picture picture;
            PictureFile::load(picture, fileName, limits);
            pixels = qint64{picture.width()} * picture.height();
        } else {
            QImageReader reader(fileName);
            reader.setAllocationLimit(0);
            const QImage image = reader.read();
            pixels = qint64{image.width()} * image.height();
        }
    }
    // Proof that the whole picture was decoded.
    state.counters["Mpixels"] = static_cast<double>(pixels) / 1e6;
}
BENCHMARK_CAPTURE(jpegOpen, program, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(jpegOpen, codec_alone, false)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    QGuiApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
