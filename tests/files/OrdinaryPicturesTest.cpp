// The pictures people have, at the sizes they have, open as Open opens them: through the real
// decoding helper, confined by its real filter and inside bubblewrap. Each must show what Qt's
// reader in this process makes of the same bytes, laid on white, within a level or two; its
// preview must come too.

#include "files/PictureFile.h"
#include "files/PictureLoad.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "sandbox/HelperProcess.h"
#include "sandbox/HelperProgram.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/OrdinaryFiles.h"
#include "tests/files/TestLimits.h"
#include "tests/support/RowName.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct OrdinaryRow
{
    std::string name;
    const char *kind;
    QSize size;
};

// 256 x 256 opened before the sandbox broke anything; from about 640 x 480 on, Qt converts a
// picture on the threads of its pool. 1001 is an odd width.
const QSize kSizes[] = {{256, 256}, {1001, 667}, {1920, 1080}, {4000, 3000}};

// The kinds that a camera or an editor writes at 4000 x 3000, one of each way through the
// decoding: read straight into the delivered memory, converted from 16 bits, the helper's own JPEG
// decoder, Qt's reader with alpha, the program's own bitmap reader. The others stop at
// 1920 x 1080, which already takes every path of their decoding.
bool largeToo(std::string_view kind)
{
    return kind == "PngRgba" || kind == "PngRgb16" || kind == "JpegBaseline" ||
           kind == "TiffRgba" || kind == "BmpAlpha";
}

void PrintTo(const OrdinaryRow &row, std::ostream *out)
{
    *out << row.name;
}

std::vector<OrdinaryRow> rows()
{
    std::vector<OrdinaryRow> all;
    for (const OrdinaryFiles::Kind &kind : OrdinaryFiles::kinds()) {
        for (const QSize size : kSizes) {
            if (size.width() >= 4000 && !largeToo(kind.name)) {
                continue;
            }
            all.push_back({std::string(kind.name) + "_" + std::to_string(size.width()) + "x" +
                               std::to_string(size.height()),
                           kind.name, size});
        }
    }
    return all;
}

// What Qt's reader makes of the bytes in this process, laid on white: each channel c of a pixel
// with alpha a becomes c a / 255 + 255 - a, rounded (c a / 255 never lies half way, as 255 is
// odd).
QImage qtOnWhite(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(0);
    const QImage read = reader.read();
    if (read.isNull()) {
        ADD_FAILURE() << "Qt's reader cannot read it: " << reader.errorString().toStdString();
        return {};
    }
    QImage image = read.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            const auto onWhite = [alpha](int channel) {
                return (2 * channel * alpha + 255) / 510 + 255 - alpha;
            };
            row[x] = qRgb(onWhite(qRed(row[x])), onWhite(qGreen(row[x])), onWhite(qBlue(row[x])));
        }
    }
    return image;
}

// How the picture differs from the expected one: nothing when every channel of every pixel is
// within tolerance.
std::string differences(const QImage &picture, const QImage &expected, int tolerance)
{
    if (picture.size() != expected.size()) {
        return "the picture is " + std::to_string(picture.width()) + " x " +
               std::to_string(picture.height()) + ", not " + std::to_string(expected.width()) +
               " x " + std::to_string(expected.height());
    }
    std::int64_t wrong = 0;
    int worst = 0;
    std::string first;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *got = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const auto *want = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int difference = std::max({std::abs(qRed(got[x]) - qRed(want[x])),
                                             std::abs(qGreen(got[x]) - qGreen(want[x])),
                                             std::abs(qBlue(got[x]) - qBlue(want[x]))});
            if (difference > tolerance) {
                if (wrong++ == 0) {
                    first = "first at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                            QString::number(got[x] & 0xffffffu, 16).toStdString() + " for " +
                            QString::number(want[x] & 0xffffffu, 16).toStdString();
                }
                worst = std::max(worst, difference);
            }
        }
    }
    if (wrong == 0) {
        return {};
    }
    return std::to_string(wrong) + " pixels differ, by up to " + std::to_string(worst) +
           " levels; " + first;
}

class OrdinaryPicture : public testing::TestWithParam<OrdinaryRow>
{
protected:
    static void SetUpTestSuite()
    {
        // The set-up installs bubblewrap: the pictures are opened as users open them.
        ASSERT_TRUE(HelperProcess::bubblewrapWorks()) << "bubblewrap does not work here";
    }

    BitmapFolder folder;
};

TEST_P(OrdinaryPicture, OpensAsQtReadsItLaidOnWhite)
{
    const OrdinaryRow &row = GetParam();
    const OrdinaryFiles::Kind &kind = OrdinaryFiles::kind(row.kind);
    const QByteArray bytes = kind.make(OrdinaryFiles::content(row.size));
    const QString fileName = folder.writeBytes(QStringLiteral("picture"), bytes);
    // As much memory as such a picture needs, whatever this machine has.
    const PictureLimits limits = programLimitsWith(std::uint64_t{2} << 30);

    Picture picture;
    try {
        PictureFile::load(picture, fileName, limits);
    } catch (const PictureError &error) {
        FAIL() << error.what();
    }
    const QImage expected = qtOnWhite(bytes, kind.qtFormat);
    EXPECT_EQ(differences(BitmapFolder::imageOf(picture), expected, kind.tolerance), "");

    // The open dialog's preview of it: the picture's size, and a thumbnail unless the picture is
    // too large to be decoded for one.
    constexpr int kSide = 128;
    const Thumbnail preview = PictureFile::thumbnail(fileName, kSide, limits);
    EXPECT_EQ(preview.pictureWidth, row.size.width());
    EXPECT_EQ(preview.pictureHeight, row.size.height());
    EXPECT_LE(std::max(preview.width, preview.height), kSide);
    EXPECT_EQ(preview.pixels.size(),
              static_cast<std::size_t>(preview.width) * static_cast<std::size_t>(preview.height));
    if (row.size.width() <= 1920) {
        EXPECT_GT(preview.width, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OrdinaryPicture, testing::ValuesIn(rows()), RowName());

// The largest pictures whose conversion Qt spreads over the threads of a pool, through a helper
// on a machine of 64 processors (ManyProcessors.cpp), where Qt would start a thread for each of
// them. The helper runs on four, and so each pool has at most four threads: the helper's own,
// four of the pool and a spare for the pool Qt does not use for this picture would be six. The
// count is the helper's own, as its /proc tells it when it is done.
constexpr std::uint32_t kMostHelperThreads = 6;

class ManyProcessors : public testing::TestWithParam<OrdinaryRow>
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(HelperProcess::bubblewrapWorks()) << "bubblewrap does not work here";
        HelperProgram::setPath(VRELL_MANY_PROCESSORS_DECODER);
    }
    static void TearDownTestSuite() { HelperProgram::setPath(VRELL_DECODER); }

    BitmapFolder folder;
};

TEST_P(ManyProcessors, OpensWithTheHelpersThreadsBounded)
{
    const OrdinaryRow &row = GetParam();
    const OrdinaryFiles::Kind &kind = OrdinaryFiles::kind(row.kind);
    const QByteArray bytes = kind.make(OrdinaryFiles::content(row.size));
    const QString fileName = folder.writeBytes(QStringLiteral("picture"), bytes);

    PictureLoad open(fileName, PictureLoad::Purpose::Picture, 0,
                     programLimitsWith(std::uint64_t{2} << 30));
    open.waitForFinished();
    ASSERT_EQ(open.error(), nullptr) << open.error()->what();
    Picture picture;
    open.applyTo(picture);
    EXPECT_EQ(differences(BitmapFolder::imageOf(picture), qtOnWhite(bytes, kind.qtFormat),
                          kind.tolerance),
              "");
    EXPECT_GE(open.helperThreads(), 1u) << "the helper told no figures";
    // Qt converts 16 bits a channel to 8 on its pool's threads, at least one of them.
    if (kind.name == std::string_view("PngRgb16")) {
        EXPECT_GE(open.helperThreads(), 2u) << "no pool converted the picture";
    }
    EXPECT_LE(open.helperThreads(), kMostHelperThreads);
    std::printf("%s: the helper had %u threads\n", row.name.c_str(), open.helperThreads());
}

INSTANTIATE_TEST_SUITE_P(LargePngs, ManyProcessors,
                         testing::Values(OrdinaryRow{"PngRgba_4000x3000", "PngRgba", {4000, 3000}},
                                         OrdinaryRow{
                                             "PngRgb16_4000x3000", "PngRgb16", {4000, 3000}}),
                         RowName());

} // namespace
