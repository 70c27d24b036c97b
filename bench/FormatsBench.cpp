// Pictures of other formats than bitmaps, at 4096 x 4096: saving as PNG at the program's
// compression level against Qt's default level; opening a JPEG and a PNG through the program (the
// sandboxed decoding helper) against the codec's own decode into a new image, and a 4000 x 3000
// PNG with alpha the same way; and a portrait photo with a colour profile against the same
// without.

#include "PhotoPicture.h"
#include "files/PictureFile.h"
#include "files/PictureImage.h"
#include "picture/Picture.h"
#include "sandbox/HelperProgram.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

constexpr int kSide = 4096;
constexpr int kOpenRepetitions = 25;

// The JPEG with an Exif APP1 segment right after its start that holds one Orientation entry
// (Exif 2.3: "Exif\0\0", a big-endian TIFF header, one IFD entry of type SHORT).
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25);
    exif.append(static_cast<char>(orientation));
    exif.append(QByteArray(6, '\0'));
    const int length = static_cast<int>(exif.size()) + 2;
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xff) + exif + jpeg.mid(2);
}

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

enum class Path
{
    // Through the program, with the helper it keeps ready: a picture opened after the program has
    // been idle a moment, as the user opens one.
    ProgramHelperReady,
    // Through the program, with a helper started for the picture.
    ProgramHelperStarted,
    // Qt's own reader into a new image, in the process.
    CodecAlone,
};

// The photo saved in the format, once for every benchmark that opens it.
QString photoFile(const char *format)
{
    static QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("photo.") + QString::fromLatin1(format));
    if (!QFileInfo::exists(fileName)) {
        imageOfPicture(makePicture(Content::Photo)).save(fileName, format, 90);
    }
    return fileName;
}

// What an editor exports: a 4000 x 3000 photo with an alpha channel that differs from pixel to
// pixel, as a PNG.
QString transparentPhotoFile(const char *)
{
    static QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("transparent.png"));
    if (!QFileInfo::exists(fileName)) {
        QImage image =
            imageOfPicture(photoPicture(4000, 3000)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                row[x] =
                    (row[x] & 0x00ffffffu) | (static_cast<QRgb>((x * 37 + y * 11) & 0xff) << 24);
            }
        }
        image.save(fileName, "png");
    }
    return fileName;
}

void open(benchmark::State &state, const char *format, Path path,
          QString (*file)(const char *) = photoFile)
{
    const QString fileName = file(format);
    PictureLimits limits;
    qint64 pixels = 0;
    HelperProgram::keepSpare(path == Path::ProgramHelperReady);
    for (auto _ : state) {
        if (path == Path::ProgramHelperReady) {
            state.PauseTiming();
            // The ready helper is started once the last picture is over; the user's next Open
            // comes seconds later.
            QCoreApplication::processEvents();
            QThread::msleep(300);
            state.ResumeTiming();
        }
        if (path != Path::CodecAlone) {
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
    HelperProgram::keepSpare(false);
    // Proof that the whole picture was decoded.
    state.counters["Mpixels"] = static_cast<double>(pixels) / 1e6;
}
// Through the program: the format sniffed, the picture sent to the decoding helper (inside
// bubblewrap where it works), decoded there and handed over. Each repetition opens the picture
// once, and the median of the repetitions is the time an open usually takes: on a virtual machine
// an open now and then takes two or three times as long, when the host has to bring back memory
// the machine had given up.
void openedOnce(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kOpenRepetitions);
}
BENCHMARK_CAPTURE(open, jpeg_program, "jpeg", Path::ProgramHelperReady)->Apply(openedOnce);
BENCHMARK_CAPTURE(open, jpeg_program_helper_started, "jpeg", Path::ProgramHelperStarted)
    ->Apply(openedOnce);
BENCHMARK_CAPTURE(open, jpeg_codec_alone, "jpeg", Path::CodecAlone)->Apply(openedOnce);
BENCHMARK_CAPTURE(open, png_program, "png", Path::ProgramHelperReady)->Apply(openedOnce);
BENCHMARK_CAPTURE(open, png_program_helper_started, "png", Path::ProgramHelperStarted)
    ->Apply(openedOnce);
BENCHMARK_CAPTURE(open, png_codec_alone, "png", Path::CodecAlone)->Apply(openedOnce);
BENCHMARK_CAPTURE(open, rgba_png_program, "png", Path::ProgramHelperReady, transparentPhotoFile)
    ->Apply(openedOnce);
BENCHMARK_CAPTURE(open, rgba_png_program_helper_started, "png", Path::ProgramHelperStarted,
                  transparentPhotoFile)
    ->Apply(openedOnce);
BENCHMARK_CAPTURE(open, rgba_png_codec_alone, "png", Path::CodecAlone, transparentPhotoFile)
    ->Apply(openedOnce);

// A 24-megapixel portrait photo from a phone (stored 6000 x 4000, turned upright by its Exif
// orientation), with its Display P3 profile converted through LittleCMS, against the same file
// without the profile.
void portraitOpen(benchmark::State &state, bool withProfile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("portrait.jpg"));
    const Picture photo = photoPicture(6000, 4000);
    QImage image = imageOfPicture(photo).copy();
    if (withProfile) {
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(withExifOrientation(jpeg, 6));
    file.close();
    PictureLimits limits;
    QSize size;
    for (auto _ : state) {
        Picture picture;
        PictureFile::load(picture, fileName, limits);
        size = QSize(picture.width(), picture.height());
    }
    state.counters["Mpixels"] = size.width() * size.height() / 1e6;
    state.counters["upright"] = size.height() > size.width() ? 1 : 0;
}
BENCHMARK_CAPTURE(portraitOpen, display_p3, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(portraitOpen, no_profile, false)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    QGuiApplication application(argc, argv);
    HelperProgram::setPath(VRELL_DECODER);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
