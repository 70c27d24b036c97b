// Bitmaps that carry a PNG or JPEG stream (biCompression BI_PNG or BI_JPEG): the reader hands the
// stream's biSizeImage bytes at bfOffBits to the caller undecoded, with the header's size, and
// refuses a stream whose size the file cannot hold. The plain picture load cannot decode it and
// refuses it.

#include "bmp/BitmapFile.h"
#include "bmp/BmpReader.h"
#include "bmp/Thumbnail.h"
#include "picture/Picture.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Bytes that stand for a stream: the reader never looks inside.
std::vector<std::uint8_t> streamBytes(std::size_t size)
{
    return patternBytes(size, 2);
}

// imageSize stays unset, so buildBmp() declares the real length of the stream unless a case
// changes it. The stream holds no size of its own, so 127 x 64 can come from the header alone.
BmpLayout embeddedLayout(std::uint32_t headerSize, std::uint32_t compression, std::size_t size)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = 127;
    layout.height = 64;
    // The Windows documentation gives a depth of 0 for PNG and JPEG, where the stream itself
    // determines it.
    layout.bitCount = 0;
    layout.compression = compression;
    layout.pixelData = streamBytes(size);
    return layout;
}

// A file with a stream and the format it must be reported as; the expected bytes are taken from
// the layout itself.
struct EmbeddedCase
{
    std::string name;
    std::function<BmpLayout()> layout;
    EmbeddedStream::Format format;
};

// Failure messages name the row.
void PrintTo(const EmbeddedCase &row, std::ostream *out)
{
    *out << row.name;
}

class EmbeddedTest : public testing::TestWithParam<EmbeddedCase>
{};

// Reads the same file in full and as a thumbnail, since both must pass the stream on. Neither may
// return pixels: the size of the picture is known from the header, but nothing has been decoded.
TEST_P(EmbeddedTest, StreamIsHandedOverWithTheHeadersSize)
{
    const BmpLayout layout = GetParam().layout();
    const std::vector<std::uint8_t> file = buildBmp(layout);
    const BmpImage image = readBitmapBytes(file, {});
    // ASSERT_TRUE, because the lines below dereference embedded and must not run without it.
    ASSERT_TRUE(image.embedded);
    EXPECT_EQ(image.embedded->format, GetParam().format);
    EXPECT_EQ(image.embedded->bytes, layout.pixelData);
    EXPECT_EQ(image.width, 127);
    EXPECT_EQ(image.height, 64);
    EXPECT_TRUE(image.pixels.empty());

    const Thumbnail thumbnail = thumbnailOfBytes(file, 16, {});
    ASSERT_TRUE(thumbnail.embedded);
    EXPECT_EQ(thumbnail.embedded->format, GetParam().format);
    EXPECT_EQ(thumbnail.embedded->bytes, layout.pixelData);
    EXPECT_EQ(thumbnail.pictureWidth, 127);
    EXPECT_EQ(thumbnail.pictureHeight, 64);
    // The thumbnail's own size stays 0 x 0, apart from pictureWidth and pictureHeight, which
    // repeat the header.
    EXPECT_EQ(thumbnail.width, 0);
    EXPECT_EQ(thumbnail.height, 0);
    EXPECT_TRUE(thumbnail.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, EmbeddedTest,
    testing::Values(EmbeddedCase{"PngInV5Header", [] { return embeddedLayout(124, kBiPng, 300); },
                                 EmbeddedStream::Format::Png},
                    EmbeddedCase{"JpegInV5Header", [] { return embeddedLayout(124, kBiJpeg, 301); },
                                 EmbeddedStream::Format::Jpeg},
                    EmbeddedCase{"PngInV4Header", [] { return embeddedLayout(108, kBiPng, 17); },
                                 EmbeddedStream::Format::Png},
                    EmbeddedCase{"JpegInInfoHeader", [] { return embeddedLayout(40, kBiJpeg, 1); },
                                 EmbeddedStream::Format::Jpeg},
                    EmbeddedCase{"PngInV3Header", [] { return embeddedLayout(56, kBiPng, 40); },
                                 EmbeddedStream::Format::Png},
                    EmbeddedCase{"TopDownHeightGivesItsSize",
                                 [] {
                                     // The file holds a height of -64, while the test expects 64:
                                     // the sign gives the row order and must not reach the caller.
                                     return changed(embeddedLayout(124, kBiPng, 30),
                                                    [](BmpLayout &l) { l.height = -l.height; });
                                 },
                                 EmbeddedStream::Format::Png},
                    EmbeddedCase{"DepthInHeaderIsNotLookedAt",
                                 [] {
                                     // A depth of 8 would normally call for a colour table. The
                                     // file has none, and the stream must be handed over all the
                                     // same.
                                     return changed(embeddedLayout(40, kBiJpeg, 30),
                                                    [](BmpLayout &l) { l.bitCount = 8; });
                                 },
                                 EmbeddedStream::Format::Jpeg},
                    EmbeddedCase{"BytesAfterTheStreamAreLeftOut",
                                 [] {
                                     // The file goes on for 3 bytes after the stream, so the
                                     // length has to come from the declared 30 and not from the
                                     // end of the file.
                                     return changed(embeddedLayout(124, kBiPng, 30),
                                                    [](BmpLayout &l) {
                                                        l.trailer = {1, 2, 3};
                                                    });
                                 },
                                 EmbeddedStream::Format::Png}),
    RowName());

// A file that must be refused, the limits it is read under and the exact message expected. Most
// rows use default limits and break the file; the last two keep the file intact and tighten a
// limit.
struct RefusalCase
{
    std::string name;
    std::function<BmpLayout()> layout;
    PictureLimits limits;
    std::string message;
};

// Failure messages name the row.
void PrintTo(const RefusalCase &row, std::ostream *out)
{
    *out << row.name;
}

class RefusedEmbeddedTest : public testing::TestWithParam<RefusalCase>
{};

// Both ways of reading must refuse with the same message, so a check made in just one of them
// fails here.
TEST_P(RefusedEmbeddedTest, IsRefusedByReadAndThumbnail)
{
    const std::vector<std::uint8_t> file = buildBmp(GetParam().layout());
    EXPECT_EQ(failureOf([&] { readBitmapBytes(file, GetParam().limits); }), GetParam().message);
    EXPECT_EQ(failureOf([&] { thumbnailOfBytes(file, 16, GetParam().limits); }),
              GetParam().message);
}

// The two limits each miss by one: maxSide 126 against a width of 127, and 32511 bytes against the
// 127 * 64 * 4 = 32512 that four bytes a pixel would take. The memory limit thus applies to the
// picture's size in the header, although the stream has only 30 bytes, and it has a message of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Streams, RefusedEmbeddedTest,
    testing::Values(
        RefusalCase{"SizeImageZero",
                    [] {
                        // Uncompressed bitmaps may leave biSizeImage at 0, but the length of a
                        // stream cannot be worked out from the sides, so here 0 is an error.
                        return changed(embeddedLayout(124, kBiPng, 30),
                                       [](BmpLayout &l) { l.imageSize = 0; });
                    },
                    {},
                    kInvalid},
        RefusalCase{"StreamEndsOneByteBeyondTheFile",
                    [] {
                        // The file has 30 bytes of stream and declares 31, the smallest excess
                        // there can be.
                        return changed(embeddedLayout(124, kBiJpeg, 30),
                                       [](BmpLayout &l) { l.imageSize = 31; });
                    },
                    {},
                    kInvalid},
        RefusalCase{"StreamFarBeyondTheFile",
                    [] {
                        // The stream starts at 14 + 40 = 54. In 32 bits, 54 + 0xffffffff wraps
                        // round to 53, which would seem to lie inside the 84-byte file, so the end
                        // must not be computed that way.
                        return changed(embeddedLayout(40, kBiJpeg, 30),
                                       [](BmpLayout &l) { l.imageSize = 0xffffffff; });
                    },
                    {},
                    kInvalid},
        RefusalCase{"StreamStartsBeyondTheFile",
                    [] {
                        // The file is 14 + 124 + 30 = 168 bytes long and the offset 65536, so
                        // subtracting the offset from the length without a check would wrap round.
                        return changed(embeddedLayout(124, kBiPng, 30),
                                       [](BmpLayout &l) { l.pixelDataOffset = 0x10000; });
                    },
                    {},
                    kInvalid},
        RefusalCase{"StreamStartsInsideTheHeader",
                    [] {
                        // The headers end at 138. Bytes 100 to 129 do exist in the file, so the
                        // overlap with the header is the only reason to refuse it.
                        return changed(embeddedLayout(124, kBiPng, 30),
                                       [](BmpLayout &l) { l.pixelDataOffset = 100; });
                    },
                    {},
                    kInvalid},
        RefusalCase{
            "Os2HeaderHasNoPng", [] { return embeddedLayout(64, kBiPng, 30); }, {}, kInvalid},
        RefusalCase{"CoreHeaderKnowsNoCompression",
                    [] {
                        // infoHeader() returns before the compression field for a 12-byte header,
                        // so kBiPng never reaches the file. What remains is a plain bitmap with a
                        // depth of 0.
                        return changed(embeddedLayout(12, kBiPng, 30),
                                       [](BmpLayout &l) { l.bitCount = 0; });
                    },
                    {},
                    kInvalid},
        RefusalCase{"WiderThanTheSideBound",
                    [] { return embeddedLayout(124, kBiPng, 30); },
                    {.maxSide = 126},
                    kInvalid},
        RefusalCase{"MoreThanTheMemory",
                    [] { return embeddedLayout(124, kBiJpeg, 30); },
                    {.memoryBytes = 127 * 64 * 4 - 1},
                    std::string("メモリを確保できません")}),
    RowName());

TEST(EmbeddedTest, StreamAndProfileBothHandedOver)
{
    BmpLayout layout = embeddedLayout(124, kBiPng, 50);
    layout.colorSpaceType = kProfileEmbedded;
    layout.trailer = streamBytes(20);
    // trailerOffset() counts from the start of the file and profileData from the info header,
    // hence the 14 bytes of file header taken off: 14 + 124 + 50 = 188 becomes 174. The pixel data
    // is already in place, as trailerOffset() needs.
    layout.profileData = trailerOffset(layout) - 14;
    layout.profileSize = 20;
    const BmpImage image = readBitmapBytes(buildBmp(layout), {});
    ASSERT_TRUE(image.embedded);
    // The expected bytes are made afresh by streamBytes(), so this relies on equal sizes giving
    // equal bytes.
    EXPECT_EQ(image.embedded->bytes, streamBytes(50));
    EXPECT_EQ(image.iccProfile, streamBytes(20));
}

// The picture starts with 3 x 2 random pixels, so a load that resized or cleared it before finding
// the stream would show up.
TEST(EmbeddedTest, PictureLoadRefusesTheStreamAndKeepsItsPixels)
{
    Picture picture = randomPicture(3, 2, 8);
    const std::vector<std::uint32_t> before = pixelsOf(picture);
    EXPECT_EQ(
        failureOf([&] { loadBitmapBytes(picture, buildBmp(embeddedLayout(124, kBiPng, 9))); }),
        kInvalid);
    EXPECT_EQ(picture.width(), 3);
    EXPECT_EQ(pixelsOf(picture), before);
}

TEST(EmbeddedTest, PictureTakesTheImagesPixels)
{
    const Picture original = randomPicture(5, 4, 9);
    // Not const, so that the pixels can be moved into the picture below.
    BmpImage image = readBitmapBytes(bitmapBytes(original), {});
    Picture picture;
    picture.setPixels(image.width, image.height, std::move(image.pixels));
    EXPECT_EQ(picture.width(), 5);
    EXPECT_EQ(picture.height(), 4);
    EXPECT_EQ(pixelsOf(picture), pixelsOf(original));
}

} // namespace
