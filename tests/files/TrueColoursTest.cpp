// Every picture shown as its maker meant: colour profiles of every kind through LittleCMS,
// whatever the orientation; a PNG's gamma that only means sRGB; the transparent colour of a 16-bit
// PNG; a PNG's Exif orientation; a bitmap's embedded profile and the PNG or JPEG a bitmap carries.
// The expected colours are worked out here with LittleCMS or Qt directly.

#include "files/PictureFile.h"
#include "files/PictureLoad.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/JpegWriter.h"
#include "tests/files/TestProfiles.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/RowName.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>
#include <lcms2.h>

namespace {

const PictureLimits kNoLimits;

QImage loaded(const QString &fileName)
{
    Picture picture;
    PictureFile::load(picture, fileName, kNoLimits);
    return BitmapFolder::imageOf(picture);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The sRGB colour of an 8-bit RGB colour in the profile's colours, by LittleCMS with the
// perceptual intent.
QRgb throughProfile(const QByteArray &icc, QRgb colour)
{
    cmsHPROFILE from =
        cmsOpenProfileFromMem(icc.constData(), static_cast<cmsUInt32Number>(icc.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    const std::uint8_t in[3] = {static_cast<std::uint8_t>(qRed(colour)),
                                static_cast<std::uint8_t>(qGreen(colour)),
                                static_cast<std::uint8_t>(qBlue(colour))};
    std::uint8_t out[3] = {};
    cmsDoTransform(transform, in, out, 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(to);
    cmsCloseProfile(from);
    return qRgb(out[0], out[1], out[2]);
}

std::vector<std::uint8_t> solid(int width, int height, std::vector<std::uint8_t> sample)
{
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < width * height; ++i) {
        samples.insert(samples.end(), sample.begin(), sample.end());
    }
    return samples;
}

QByteArray big32(quint32 value)
{
    const quint32 stored = qToBigEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&stored), 4);
}

class TrueColours : public testing::Test
{
protected:
    BitmapFolder folder;
};

// A phone's photo: what is sRGB's pure red stored in Display P3's numbers, at every orientation.
class PhotoWithProfile : public TrueColours, public testing::WithParamInterface<int>
{};

TEST_P(PhotoWithProfile, ShowsItsColoursWhateverItsOrientation)
{
    const int orientation = GetParam();
    const QRgb stored = qRgb(234, 51, 35);
    JpegWriter::Options options;
    options.icc = TestProfiles::displayP3();
    options.orientation = orientation;
    const QString fileName = folder.writeBytes(
        QStringLiteral("p3.jpg"), JpegWriter::write(24, 16, solid(24, 16, {234, 51, 35}), options));
    const QRgb expected = throughProfile(options.icc, stored);
    ASSERT_FALSE(near(expected, stored, 8)) << "the profile would not change the colour";

    const QImage picture = loaded(fileName);

    EXPECT_EQ(picture.size(), orientation >= 5 ? QSize(16, 24) : QSize(24, 16));
    EXPECT_PRED3(near, picture.pixel(5, 5), expected, 3);
}

INSTANTIATE_TEST_SUITE_P(Orientations, PhotoWithProfile, testing::Range(1, 9),
                         [](const testing::TestParamInfo<int> &row) {
                             return "Orientation" + std::to_string(row.param);
                         });

// A photo large enough that its colours are converted beside its decoding: every band of rows
// has a colour of its own, and every band comes out converted, whichever thread converted it.
TEST_F(TrueColours, LargePhotoIsConvertedInEveryRow)
{
    constexpr int kWidth = 1280;
    // Not a whole number of bands, so that the last rows come in a short one.
    constexpr int kHeight = 1032;
    // One colour for each band of 16 rows: whole blocks of the JPEG.
    constexpr int kBand = 16;
    const auto bandColour = [](int band) {
        return qRgb((band * 37) % 256, (band * 91) % 256, (band * 53) % 256);
    };
    std::vector<std::uint8_t> samples;
    samples.reserve(std::size_t{kWidth} * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        const QRgb colour = bandColour(y / kBand);
        for (int x = 0; x < kWidth; ++x) {
            samples.insert(samples.end(), {static_cast<std::uint8_t>(qRed(colour)),
                                           static_cast<std::uint8_t>(qGreen(colour)),
                                           static_cast<std::uint8_t>(qBlue(colour))});
        }
    }
    // The same samples without the profile tell what the JPEG itself gives, before conversion.
    const QImage stored = loaded(folder.writeBytes(
        QStringLiteral("large.jpg"), JpegWriter::write(kWidth, kHeight, samples, {})));
    JpegWriter::Options options;
    options.icc = TestProfiles::displayP3();
    const QString fileName = folder.writeBytes(
        QStringLiteral("large-p3.jpg"), JpegWriter::write(kWidth, kHeight, samples, options));

    const QImage picture = loaded(fileName);

    ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
    ASSERT_EQ(stored.size(), picture.size());
    std::vector<int> rows{kHeight - 1};
    for (int band = 0; band < kHeight / kBand; ++band) {
        rows.push_back(band * kBand + kBand / 2);
    }
    for (const int y : rows) {
        for (const int x : {0, kWidth / 2, kWidth - 1}) {
            EXPECT_PRED3(near, picture.pixel(x, y), throughProfile(options.icc, stored.pixel(x, y)),
                         2)
                << "row " << y << ", column " << x;
        }
    }
}

struct InksRow
{
    std::string name;
    std::vector<std::uint8_t> inks;
    bool profile;
    QRgb expected;
};

const InksRow kInks[] = {
    {"FullCyanIsRedThroughTheProfile", {255, 0, 0, 0}, true, qRgb(255, 0, 0)},
    {"FullMagentaIsGreenThroughTheProfile", {0, 255, 0, 0}, true, qRgb(0, 255, 0)},
    {"BlackDarkensThroughTheProfile", {255, 255, 255, 128}, true, qRgb(127, 127, 127)},
    // Without a profile, ink over white.
    {"FullCyanIsCyanWithoutAProfile", {255, 0, 0, 0}, false, qRgb(0, 255, 255)},
};

class PrintFile : public TrueColours, public testing::WithParamInterface<InksRow>
{};

TEST_P(PrintFile, ShowsItsInksThroughItsCmykProfile)
{
    const InksRow &row = GetParam();
    JpegWriter::Options options;
    options.inks = JpegWriter::Inks::AdobeCmyk;
    if (row.profile) {
        options.icc = TestProfiles::inksAsLights();
    }
    const QString fileName = folder.writeBytes(
        QStringLiteral("print.jpg"), JpegWriter::write(16, 16, solid(16, 16, row.inks), options));

    EXPECT_PRED3(near, loaded(fileName).pixel(8, 8), row.expected, 6);
}

INSTANTIATE_TEST_SUITE_P(Inks, PrintFile, testing::ValuesIn(kInks), RowName());

struct GammaRow
{
    std::string name;
    quint32 gamma;
    bool standardChromaticities;
    // The gamma Qt converts with (1/gAMA), or 0 when the file is sRGB as it stands.
    float qtGamma;
};

const GammaRow kGammas[] = {
    {"OneOverTwoPointTwoAloneIsSrgb", 45455, false, 0},
    {"OneOverTwoPointTwoWithSrgbsChromaticitiesIsSrgb", 45455, true, 0},
    {"OtherGammaIsConvertedAsBefore", 55556, false, 100000.0f / 55556.0f},
};

class PngGamma : public TrueColours, public testing::WithParamInterface<GammaRow>
{};

TEST_P(PngGamma, DecidesTheDarkTones)
{
    const GammaRow &row = GetParam();
    QImage image(4, 1, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(10, 10, 10), qRgb(20, 20, 20), qRgb(60, 30, 90),
                            qRgb(200, 210, 5)};
    for (int x = 0; x < 4; ++x) {
        image.setPixel(x, 0, colours[x]);
    }
    QByteArray png =
        ForeignFiles::withPngChunk(ForeignFiles::encode(image, "png"), "gAMA", big32(row.gamma));
    if (row.standardChromaticities) {
        QByteArray chromaticities;
        for (const quint32 value :
             {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) {
            chromaticities += big32(value);
        }
        png = ForeignFiles::withPngChunk(png, "cHRM", chromaticities);
    }
    const QString fileName = folder.writeBytes(QStringLiteral("gamma.png"), png);

    const QImage picture = loaded(fileName);

    for (int x = 0; x < 4; ++x) {
        QRgb expected = colours[x];
        if (row.qtGamma > 0) {
            expected = QColorSpace(QColorSpace::Primaries::SRgb,
                                   QColorSpace::TransferFunction::Gamma, row.qtGamma)
                           .transformationToColorSpace(QColorSpace(QColorSpace::SRgb))
                           .map(colours[x]);
        }
        // Qt maps a single colour and a whole image by slightly different arithmetic.
        EXPECT_PRED3(near, picture.pixel(x, 0), expected, row.qtGamma > 0 ? 1 : 0) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Gammas, PngGamma, testing::ValuesIn(kGammas), RowName());

TEST_F(TrueColours, TransparentColourOfADeepPngLiesOnWhite)
{
    QImage image(3, 1, QImage::Format_RGBX64);
    image.setPixelColor(0, 0, QColor::fromRgba64(0x1234, 0x5678, 0x9abc));
    image.setPixelColor(1, 0, QColor::fromRgba64(0x0102, 0x0304, 0x0506));
    // Equal to the transparent colour in its top bytes only: not transparent.
    image.setPixelColor(2, 0, QColor::fromRgba64(0x01ff, 0x0304, 0x0506));
    const QByteArray transparent = QByteArray::fromHex("010203040506");
    const QString fileName = folder.writeBytes(
        QStringLiteral("deep.png"),
        ForeignFiles::withPngChunk(ForeignFiles::encode(image, "png"), "tRNS", transparent));

    const QImage picture = loaded(fileName);

    EXPECT_EQ(picture.pixel(0, 0), qRgb(0x12, 0x56, 0x9a));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(2, 0), qRgb(0x02, 0x03, 0x05));
}

TEST_F(TrueColours, PngStandsUprightAsItsExifSays)
{
    // Stored 4 x 2, left column red: turned a quarter clockwise (orientation 6), the red comes
    // to the top row. The eXIf chunk may come before the picture's data or after it; one whose
    // CRC does not hold is no chunk.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(0, 1, qRgb(255, 0, 0));
    const struct
    {
        const char *name;
        ForeignFiles::PngChunkPlace place;
        bool crcHolds;
    } rows[] = {
        {"before the data", ForeignFiles::PngChunkPlace::AfterHeader, true},
        {"after the data", ForeignFiles::PngChunkPlace::BeforeEnd, true},
        {"after the data, broken", ForeignFiles::PngChunkPlace::BeforeEnd, false},
    };
    for (const auto &row : rows) {
        QByteArray png = ForeignFiles::withPngChunk(ForeignFiles::encode(image, "png"), "eXIf",
                                                    ForeignFiles::exifOrientation(6), row.place);
        if (!row.crcHolds) {
            // The last byte of the eXIf chunk's CRC, right before IEND's 12 bytes.
            png[png.size() - 13] = static_cast<char>(png[png.size() - 13] ^ 1);
        }
        const QImage picture = loaded(folder.writeBytes(QStringLiteral("turned.png"), png));

        if (!row.crcHolds) {
            EXPECT_EQ(picture.size(), QSize(4, 2)) << row.name;
            continue;
        }
        ASSERT_EQ(picture.size(), QSize(2, 4)) << row.name;
        EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0)) << row.name;
        EXPECT_EQ(picture.pixel(1, 0), qRgb(255, 0, 0)) << row.name;
        EXPECT_EQ(picture.pixel(0, 1), qRgb(0, 0, 255)) << row.name;
    }
}

// A 2 x 1 V5 bitmap of 24 bits with the profile after its pixels.
std::vector<std::uint8_t> bitmapWithProfile(const QByteArray &icc, QRgb left, QRgb right)
{
    BmpLayout layout;
    layout.headerSize = 124;
    layout.width = 2;
    layout.height = 1;
    layout.pixelData = {static_cast<std::uint8_t>(qBlue(left)),
                        static_cast<std::uint8_t>(qGreen(left)),
                        static_cast<std::uint8_t>(qRed(left)),
                        static_cast<std::uint8_t>(qBlue(right)),
                        static_cast<std::uint8_t>(qGreen(right)),
                        static_cast<std::uint8_t>(qRed(right)),
                        0,
                        0};
    layout.colorSpaceType = kProfileEmbedded;
    layout.trailer.assign(icc.begin(), icc.end());
    layout.profileData = trailerOffset(layout) - 14;
    layout.profileSize = static_cast<std::uint32_t>(icc.size());
    return buildBmp(layout);
}

TEST_F(TrueColours, BitmapsEmbeddedProfileThatSwapsRedAndGreenIsUndone)
{
    const QByteArray icc = TestProfiles::redGreenSwapped();
    const QRgb left = qRgb(200, 30, 10);
    const QRgb right = qRgb(20, 180, 240);
    const std::vector<std::uint8_t> bytes = bitmapWithProfile(icc, left, right);
    const QString fileName = folder.writeBytes(
        QStringLiteral("swapped.bmp"), QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())));

    const QImage picture = loaded(fileName);

    EXPECT_PRED3(near, picture.pixel(0, 0), throughProfile(icc, left), 1);
    EXPECT_PRED3(near, picture.pixel(1, 0), throughProfile(icc, right), 1);
    // Red and green change places.
    EXPECT_PRED3(near, picture.pixel(0, 0), qRgb(30, 200, 10), 12);
}

TEST_F(TrueColours, BitmapsBrokenProfileIsIgnoredAndSaidSo)
{
    const std::vector<std::uint8_t> bytes =
        bitmapWithProfile(QByteArray(200, 'x'), qRgb(200, 30, 10), qRgb(20, 180, 240));
    const QString fileName = folder.writeBytes(
        QStringLiteral("broken.bmp"), QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));

    const CapturedMessages messages;
    const QImage picture = loaded(fileName);

    EXPECT_EQ(picture.pixel(0, 0), qRgb(200, 30, 10));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(20, 180, 240));
    ASSERT_EQ(messages.program().size(), 1) << messages.all().join(u'\n').toStdString();
    EXPECT_TRUE(messages.program().front().contains(fileName));
}

TEST_F(TrueColours, BitmapsProfileIsUsedWhileTheWindowGoesOn)
{
    // The bitmap is read at once; its profile goes to the helper, which the event loop waits for,
    // for the picture as for its preview.
    const QByteArray icc = TestProfiles::redGreenSwapped();
    const QRgb left = qRgb(200, 30, 10);
    const QRgb right = qRgb(20, 180, 240);
    const std::vector<std::uint8_t> bytes = bitmapWithProfile(icc, left, right);
    const QString fileName = folder.writeBytes(
        QStringLiteral("swapped.bmp"), QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())));

    for (const PictureLoad::Purpose purpose :
         {PictureLoad::Purpose::Picture, PictureLoad::Purpose::Preview}) {
        PictureLoad load(fileName, purpose, 64, kNoLimits);
        EXPECT_FALSE(load.isFinished());
        QSignalSpy finished(&load, &PictureLoad::finished);
        ASSERT_TRUE(finished.wait(10'000));
        ASSERT_EQ(load.error(), nullptr);
        std::vector<std::uint32_t> pixels;
        if (purpose == PictureLoad::Purpose::Picture) {
            Picture picture;
            load.applyTo(picture);
            pixels = {picture.pixel(0, 0), picture.pixel(1, 0)};
        } else {
            pixels = load.takeThumbnail().pixels;
        }
        ASSERT_EQ(pixels.size(), 2u);
        EXPECT_PRED3(near, pixels[0], throughProfile(icc, left), 1);
        EXPECT_PRED3(near, pixels[1], throughProfile(icc, right), 1);
    }
}

// A V5 bitmap whose pixels are this PNG, its header saying width x height.
QByteArray bitmapCarrying(const QByteArray &png, int width, int height)
{
    BmpLayout layout;
    layout.headerSize = 124;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 0;
    layout.compression = kBiPng;
    layout.pixelData.assign(png.begin(), png.end());
    const std::vector<std::uint8_t> bytes = buildBmp(layout);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

TEST_F(TrueColours, BitmapCarryingAPngShowsIt)
{
    const QImage image = BitmapFolder::imageOf(BitmapFolder::patternPicture({9, 5}));
    const QString fileName = folder.writeBytes(
        QStringLiteral("carrier.bmp"), bitmapCarrying(ForeignFiles::encode(image, "png"), 9, 5));

    EXPECT_EQ(loaded(fileName), image);
}

TEST_F(TrueColours, BitmapCarryingAPngOfAnotherSizeIsInvalid)
{
    const QImage image = BitmapFolder::imageOf(BitmapFolder::patternPicture({9, 5}));
    const QString fileName = folder.writeBytes(
        QStringLiteral("liar.bmp"), bitmapCarrying(ForeignFiles::encode(image, "png"), 9, 6));
    Picture picture;
    try {
        PictureFile::load(picture, fileName, kNoLimits);
        FAIL() << "opened";
    } catch (const PictureError &error) {
        EXPECT_STREQ(error.what(), "ビットマップイメージが不正です");
    }
    EXPECT_TRUE(picture.isEmpty());
}

} // namespace
