// Picture files made to hurt a decoder: headers that lie about the size, streams that make a
// decoder work far beyond the picture's size, formats that exist mainly as a way into a decoder.
// Each is refused or opens within the limits, Open's and the preview's, in a helper that holds no
// more than 1 GiB (a preview 256 MiB), and the program itself does not grow for any of them.

#include "tests/files/HostileFiles.h"

#include "core/ProcFiles.h"
#include "files/LocalFileName.h"
#include "files/PictureLoad.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/JpegWriter.h"
#include "tests/files/TestLimits.h"
#include "tests/support/RowName.h"

#include <QElapsedTimer>
#include <charconv>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kOpenHelperMemory = 1024 * kMiB;
constexpr std::uint64_t kPreviewHelperMemory = 256 * kMiB;
// What the program itself may grow by while it refuses a file: its own bookkeeping, never the
// picture.
constexpr std::uint64_t kProgramGrowth = 64 * kMiB;
constexpr int kPreviewSide = 160;

// The most memory the test process has held at once (VmHWM, proc(5)).
std::uint64_t programPeakMemory()
{
    const std::string status = readProcFile("/proc/self/status");
    const std::optional<std::string_view> field = procField(status, "VmHWM");
    std::uint64_t kibibytes = 0;
    if (field) {
        std::from_chars(field->data(), field->data() + field->size(), kibibytes);
    }
    return kibibytes * 1024;
}

std::string withName(std::string pattern, const QString &fileName)
{
    pattern.replace(pattern.find("%s"), 2, localFileName(fileName));
    return pattern;
}

// A progressive JPEG of noise, which gives its AC scans real work, with one of them repeated.
QByteArray repeatedScanJpeg(int side, int repeats)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 255);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (std::uint8_t &sample : grey) {
        sample = static_cast<std::uint8_t>(value(random));
    }
    JpegWriter::Options options;
    options.inks = JpegWriter::Inks::Grey;
    options.progressive = true;
    options.quality = 90;
    return JpegWriter::withRepeatedScan(JpegWriter::write(side, side, grey, options), repeats);
}

// A flat progressive CMYK JPEG: a few bytes, whose coefficients take 8 bytes a pixel to decode.
QByteArray progressiveCmykJpeg(int side)
{
    JpegWriter::Options options;
    options.inks = JpegWriter::Inks::AdobeCmyk;
    options.progressive = true;
    std::vector<std::uint8_t> inks(
        static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 40);
    return JpegWriter::write(side, side, inks, options);
}

struct HostileRow
{
    std::string name;
    const char *fileName;
    std::function<QByteArray()> bytes;
    // Open, with these limits.
    std::uint64_t openMemory;
    // Open's message: a pattern with %s for the file's name.
    std::string openMessage;
    // The preview within 16 GiB: the size it shows, or "" when the pane stays blank.
    std::string previewSize;
};

const std::string kTooLarge = "画像 %s は大きすぎて開けません: 空いているメモリに収まりません";
const std::string kTooLong = "画像 %s は大きすぎて開けません: 一辺は 32767 ピクセルまでです";
const std::string kTooSlow = "画像 %s は読み込みに時間がかかりすぎるので、読み込みをやめました";

const HostileRow kRows[] = {
    // A real encoder writes about ten scans; each repetition costs a pass over the picture.
    {"ProgressiveJpegRepeatingAScan", "scans.jpg", [] { return repeatedScanJpeg(2048, 300); },
     kOpenHelperMemory, kTooSlow, "2048 × 2048"},
    {"LoopingMngIsTurnedAway", "loop.mng", [] { return HostileFiles::loopingMng(); },
     kOpenHelperMemory, "画像 %s の形式 (MNG) には対応していません", ""},
    {"IcnsWithManyEntriesIsTurnedAway", "many.icns",
     [] { return HostileFiles::icnsWithEntries(200000); }, kOpenHelperMemory,
     "画像 %s の形式 (ICNS) には対応していません", ""},
    // The header's first frame is one pixel; the screen it is decoded into is 40000 x 6000.
    {"GifWhoseScreenIsBeyondTheSide", "screen.gif",
     [] { return HostileFiles::gifWithScreen(40000, 6000); }, kOpenHelperMemory, kTooLarge, ""},
    // The icon's entry says 16 x 16; the PNG inside it is 30000 x 30000.
    {"IconHoldingAHugePng", "huge.ico",
     [] { return HostileFiles::iconHolding(ForeignFiles::pngBomb(30000, 30000)); },
     kOpenHelperMemory, kTooLarge, ""},
    {"IconHoldingAPngBeyondTheSide", "wide.ico",
     [] { return HostileFiles::iconHolding(HostileFiles::blackPng(100000, 1)); }, kOpenHelperMemory,
     kTooLong, ""},
    // Qt's reader makes the whole canvas for the first frame.
    {"AnimatedWebpWithAHugeCanvas", "canvas.webp",
     [] { return HostileFiles::webpWithCanvas(32767, 32767); }, kOpenHelperMemory, kTooLarge, ""},
    // The picture itself fits Open's 160 MiB twice; its coefficients do not fit beside it.
    {"ProgressiveCmykJpegWhoseCoefficientsDoNotFit", "inks.jpg",
     [] { return progressiveCmykJpeg(4000); }, 160 * kMiB, kTooLarge, "4000 × 4000"},
};

class HostileFile : public testing::TestWithParam<HostileRow>
{
protected:
    BitmapFolder folder;
};

TEST_P(HostileFile, IsRefusedWithinTheLimitsAndTheProgramDoesNotGrow)
{
    const HostileRow &row = GetParam();
    const QString fileName = folder.writeBytes(QString::fromLatin1(row.fileName), row.bytes());
    const std::uint64_t before = programPeakMemory();
    QElapsedTimer clock;
    clock.start();

    Picture picture;
    picture.setHeight(3);
    picture.setWidth(4);
    PictureLoad open(fileName, PictureLoad::Purpose::Picture, 0, programLimitsWith(row.openMemory));
    open.waitForFinished();
    ASSERT_NE(open.error(), nullptr) << "opened";
    EXPECT_EQ(open.error()->what(), withName(row.openMessage, fileName));
    EXPECT_LE(open.helperPeakMemory(), kOpenHelperMemory);
    const qint64 openTime = clock.restart();

    PictureLoad preview(fileName, PictureLoad::Purpose::Preview, kPreviewSide,
                        programLimitsWith(16 * 1024 * kMiB));
    preview.waitForFinished();
    if (row.previewSize.empty()) {
        EXPECT_NE(preview.error(), nullptr) << "previewed";
    } else {
        ASSERT_EQ(preview.error(), nullptr) << preview.error()->what();
        const Thumbnail thumbnail = preview.takeThumbnail();
        EXPECT_EQ(std::to_string(thumbnail.pictureWidth) + " × " +
                      std::to_string(thumbnail.pictureHeight),
                  row.previewSize);
        EXPECT_TRUE(thumbnail.pixels.empty());
    }
    EXPECT_LE(preview.helperPeakMemory(), kPreviewHelperMemory);

    EXPECT_LT(programPeakMemory() - before, kProgramGrowth);
    EXPECT_EQ(picture.width(), 4);
    std::printf("%s: refused in %lld ms, previewed in %lld ms; helpers held %llu and %llu MiB\n",
                row.name.c_str(), static_cast<long long>(openTime),
                static_cast<long long>(clock.elapsed()),
                static_cast<unsigned long long>(open.helperPeakMemory() / kMiB),
                static_cast<unsigned long long>(preview.helperPeakMemory() / kMiB));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, testing::ValuesIn(kRows), RowName());

} // namespace
