// decode_mutation [RUNS|--seconds SECONDS] [FINDINGS]: a mutation run over the decoding helper.
// Picture files of every foreign format the program opens, made here, are mutated at random
// (bytes flipped, runs of bytes copied elsewhere, the file cut short, header fields set to
// extremes) and each mutant is read as Open reads it and as the open dialog's preview does,
// through the program's own code and the sandboxed helper. Every read must end with a picture or
// one of the program's messages, within the program's limits; the program itself must not grow.
// A mutant that breaks a rule is written to FINDINGS (default: the current folder) and the run
// fails. A fixed number of runs replays the same mutants every time.
//
// Built with AddressSanitizer, it is run with ASAN_OPTIONS=quarantine_size_mb=0 for long runs: the
// sanitizer keeps freed pictures in its quarantine, up to 256 MiB, which looks like the program
// growing.

#include "files/PictureLoad.h"
#include "files/PicturePreview.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "sandbox/HelperProgram.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kMemory = std::uint64_t{512} * 1024 * 1024;
constexpr std::uint64_t kMiB = 1024 * 1024;

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A 24-bit bitmap of the image with a version-5 header that embeds the colour profile after its
// pixels (Windows GDI, BITMAPV5HEADER, PROFILE_EMBEDDED): the program reads the pixels, and the
// helper converts them through the profile.
QByteArray bitmapWithProfile(const QImage &image, const QByteArray &icc)
{
    constexpr quint32 kFileHeader = 14;
    constexpr quint32 kInfoHeader = 124;
    constexpr quint32 kProfileEmbedded = 0x4d424544; // 'MBED'
    const auto stride = static_cast<quint32>((image.width() * 3 + 3) / 4 * 4);
    const quint32 pixelBytes = stride * static_cast<quint32>(image.height());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << kFileHeader + kInfoHeader + pixelBytes + static_cast<quint32>(icc.size()) << quint32{0}
        << kFileHeader + kInfoHeader;
    out << kInfoHeader << static_cast<qint32>(image.width()) << static_cast<qint32>(image.height())
        << quint16{1} << quint16{24} << quint32{0} << pixelBytes << qint32{2835} << qint32{2835}
        << quint32{0} << quint32{0};
    // The masks, the colour space, its end points and gammas, unused without BI_BITFIELDS.
    for (int i = 0; i < 4; ++i) {
        out << quint32{0};
    }
    out << kProfileEmbedded;
    for (int i = 0; i < 12; ++i) {
        out << quint32{0};
    }
    // The intent, the profile's place (from the start of the info header) and size, reserved.
    out << quint32{4} << kInfoHeader + pixelBytes << static_cast<quint32>(icc.size()) << quint32{0};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = rgb.height(); y-- > 0;) {
        const uchar *row = rgb.constScanLine(y);
        QByteArray stored(static_cast<qsizetype>(stride), '\0');
        for (int x = 0; x < rgb.width(); ++x) {
            stored[3 * x] = static_cast<char>(row[3 * x + 2]);
            stored[3 * x + 1] = static_cast<char>(row[3 * x + 1]);
            stored[3 * x + 2] = static_cast<char>(row[3 * x]);
        }
        out.writeRawData(stored.constData(), static_cast<int>(stored.size()));
    }
    out.writeRawData(icc.constData(), static_cast<int>(icc.size()));
    return bytes;
}

// Seeds: a small picture of varied pixels in every format Qt writes, and by hand the two it only
// reads; a picture large enough for Qt to convert it on the threads of its pool, with alpha; and
// a bitmap whose profile the helper converts.
std::vector<QByteArray> seeds()
{
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgba(x * 7, y * 11, (x ^ y) * 5, 128 + x));
        }
    }
    QImage progressive = image.convertToFormat(QImage::Format_RGB32);
    std::vector<QByteArray> files = {encoded(image, "png"),
                                     encoded(image, "jpeg", 90),
                                     encoded(image, "webp", 80),
                                     encoded(image, "webp", 100),
                                     encoded(image, "tiff"),
                                     encoded(image, "ico"),
                                     encoded(image.convertToFormat(QImage::Format_RGB32), "ppm")};
    // GIF89a: a 2 x 2 screen with a two-colour table and one image (LZW, minimum code size 2).
    files.push_back(QByteArray::fromHex("4749463839610200020080000000000000ffffff2c00000000"
                                        "0200020000020284510003b"));
    // TGA: an uncompressed true-colour 2 x 2 picture of 24 bits, without an image ID.
    files.push_back(QByteArray::fromHex("000002000000000000000000020002001800") +
                    QByteArray::fromHex("0000ff00ff00ff0000ffffff"));
    QImage large(640, 480, QImage::Format_ARGB32);
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            large.setPixel(x, y, qRgba(x, y, x ^ y, (x * 37 + y * 11) & 0xff));
        }
    }
    files.push_back(encoded(large, "png"));
    files.push_back(encoded(large, "webp", 100));
    files.push_back(bitmapWithProfile(image, QColorSpace(QColorSpace::DisplayP3).iccProfile()));
    return files;
}

QByteArray mutant(const QByteArray &seed, std::mt19937 &random)
{
    QByteArray bytes = seed;
    std::uniform_int_distribution<int> kind(0, 4);
    const int changes = std::uniform_int_distribution<int>(1, 8)(random);
    for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
        std::uniform_int_distribution<qsizetype> at(0, bytes.size() - 1);
        switch (kind(random)) {
        case 0: // a flipped bit
            bytes[at(random)] ^=
                static_cast<char>(1 << std::uniform_int_distribution<int>(0, 7)(random));
            break;
        case 1: // an extreme byte, as in a size field
            bytes[at(random)] = std::uniform_int_distribution<int>(0, 1)(random) ? '\xff' : '\0';
            break;
        case 2: { // a run copied elsewhere, repeated
            const qsizetype from = at(random);
            const qsizetype length = std::min<qsizetype>(bytes.size() - from, 64);
            bytes.insert(
                at(random),
                bytes.mid(from, length).repeated(std::uniform_int_distribution<int>(1, 4)(random)));
            break;
        }
        case 3: // cut short
            bytes.truncate(at(random) + 1);
            break;
        default: // a run taken out
            bytes.remove(at(random), std::uniform_int_distribution<int>(1, 16)(random));
            break;
        }
    }
    return bytes;
}

// The program's messages for a picture it does not open; the file's name stands where it goes.
bool isProgramMessage(const std::string &message, const std::string &fileName)
{
    const std::string patterns[] = {
        "画像 %s を読み込めません",
        "画像 %s は大きすぎて開けません: 空いているメモリに収まりません",
        "画像 %s は大きすぎて開けません: 一辺は 32767 ピクセルまでです",
        "画像 %s は読み込みに時間がかかりすぎるので、読み込みをやめました",
        "ビットマップイメージが不正です",
        "ストリームからの読み込みエラー",
        "メモリを確保できません",
    };
    for (std::string pattern : patterns) {
        const std::size_t at = pattern.find("%s");
        if (at != std::string::npos) {
            pattern.replace(at, 2, fileName);
        }
        if (message == pattern) {
            return true;
        }
    }
    return message.find("には対応していません") != std::string::npos;
}

std::uint64_t peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toULongLong() * 1024;
        }
    }
    return 0;
}

} // namespace

// A bitmap whose broken profile the helper cannot use shows its stored colours and says so on
// standard error: counted here instead of printed for every mutant.
long g_programWarnings = 0;

void countWarnings(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++g_programWarnings;
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    qInstallMessageHandler(countWarnings);
    // The build's own helper, wherever this program lies in the build folder.
    HelperProgram::setPath(VRELL_DECODER);
    long runs = 200;
    qint64 seconds = 0;
    int next = 1;
    if (argc > 2 && std::strcmp(argv[1], "--seconds") == 0) {
        seconds = std::atoll(argv[2]);
        next = 3;
    } else if (argc > 1) {
        runs = std::atol(argv[1]);
        next = 2;
    }
    const QString findings = argc > next ? QString::fromLocal8Bit(argv[next]) : QStringLiteral(".");
    const QString fileName =
        QStringLiteral("/tmp/vrell-mutant-%1").arg(QCoreApplication::applicationPid());
    PictureLimits limits;
    limits.memoryBytes = kMemory;
    limits.copies = 2;
    limits.maxSide = 32767;

    const std::vector<QByteArray> files = seeds();
    std::mt19937 random(20261215);
    std::map<std::string, long> outcomes;
    long broken = 0;
    long run = 0;
    QElapsedTimer clock;
    clock.start();
    std::uint64_t settled = 0;
    for (; seconds > 0 ? clock.elapsed() < seconds * 1000 : run < runs; ++run) {
        const QByteArray bytes =
            mutant(files[static_cast<std::size_t>(run) % files.size()], random);
        QFile file(fileName);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        for (const auto purpose : {PictureLoad::Purpose::Picture, PictureLoad::Purpose::Preview}) {
            PictureLoad load(fileName, purpose, PicturePreview::kThumbnailSide, limits);
            load.waitForFinished();
            std::string outcome = "opened";
            if (const PictureError *error = load.error()) {
                outcome = error->what();
                if (!isProgramMessage(outcome, fileName.toStdString())) {
                    ++broken;
                    QFile kept(QStringLiteral("%1/broken-%2").arg(findings).arg(run));
                    kept.open(QIODevice::WriteOnly);
                    kept.write(bytes);
                    std::fprintf(stderr, "run %ld: unexpected message: %s\n", run, outcome.c_str());
                }
                const std::string name = fileName.toStdString();
                if (const std::size_t at = outcome.find(name); at != std::string::npos) {
                    outcome.replace(at, name.size(), "%s");
                }
            } else if (purpose == PictureLoad::Purpose::Picture) {
                Picture picture;
                load.applyTo(picture);
            }
            if (load.helperPeakMemory() > kMemory + 512 * kMiB) {
                ++broken;
                std::fprintf(stderr, "run %ld: the helper held %llu MiB\n", run,
                             static_cast<unsigned long long>(load.helperPeakMemory() / kMiB));
            }
            ++outcomes[(purpose == PictureLoad::Purpose::Preview ? "preview: " : "open: ") +
                       outcome];
        }
        // The program's own memory settles after the first runs and must stay there.
        if (run == 50) {
            settled = peakMemory();
        } else if (run > 50 && peakMemory() > settled + 128 * kMiB) {
            ++broken;
            std::fprintf(stderr, "run %ld: the program grew to %llu MiB\n", run,
                         static_cast<unsigned long long>(peakMemory() / kMiB));
            settled = peakMemory();
        }
    }
    QFile::remove(fileName);
    std::printf("%ld mutants in %.0f s\n", run, static_cast<double>(clock.elapsed()) / 1000);
    for (const auto &[outcome, count] : outcomes) {
        std::printf("%8ld  %s\n", count, outcome.c_str());
    }
    std::printf("%8ld  warnings\n", g_programWarnings);
    return broken == 0 ? 0 : 1;
}
