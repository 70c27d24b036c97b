// Thumbnails made while the rows are decoded, for every encoding the reader takes: the same as
// averaging boxes of the fully decoded picture, refused where a load is refused, and with no cost
// for the pixels a run-length stream passes over.

#include "bmp/Thumbnail.h"

#include "bmp/BitmapFile.h"
#include "bmp/Downsampler.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/BoxAverage.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct ThumbnailSizeCase
{
    std::string name;
    std::int64_t width;
    std::int64_t height;
    int side;
    int thumbWidth;
    int thumbHeight;
};

// Failure messages name the row.
void PrintTo(const ThumbnailSizeCase &row, std::ostream *out)
{
    *out << row.name;
}

class ThumbnailSize : public testing::TestWithParam<ThumbnailSizeCase>
{};

TEST_P(ThumbnailSize, FitsTheSideKeepingTheAspectRatio)
{
    const ThumbnailSizeCase &row = GetParam();
    // The size is settled by the constructor, with no pixel added, which is why even the largest
    // header can be tried here without a picture in memory.
    const Downsampler downsampler(row.width, row.height, row.side, kBlack);
    EXPECT_EQ(downsampler.width(), row.thumbWidth);
    EXPECT_EQ(downsampler.height(), row.thumbHeight);
}

// The longer side becomes the bound and the other is scaled and rounded down: 200 * 160 / 300 =
// 106.67 gives 106, and 160 * 160 / 161 gives 159. A result of 0, as for 1000 x 1, is raised to 1.
// Pictures that already fit are not enlarged.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ThumbnailSize,
    testing::Values(ThumbnailSizeCase{"WideIsCutToTheSide", 300, 200, 160, 160, 106},
                    ThumbnailSizeCase{"TallIsCutToTheSide", 200, 300, 160, 106, 160},
                    ThumbnailSizeCase{"SquareFillsTheSide", 8000, 8000, 160, 160, 160},
                    ThumbnailSizeCase{"SliverKeepsAPixelAcross", 1000, 1, 160, 160, 1},
                    ThumbnailSizeCase{"UprightSliverKeepsAPixelAcross", 1, 1000, 160, 1, 160},
                    ThumbnailSizeCase{"JustWiderThanTall", 161, 160, 160, 160, 159},
                    ThumbnailSizeCase{"SmallKeepsItsSize", 7, 5, 160, 7, 5},
                    ThumbnailSizeCase{"ExactlyTheSideKeepsItsSize", 160, 3, 160, 160, 3},
                    ThumbnailSizeCase{"LargestHeader", 0x7fffffff, 0x7fffffff, 160, 160, 160}),
    RowName());

TEST(Downsampler, PixelsThatNeverComeCountAsBackground)
{
    // A 4 x 2 picture into 2 x 1: the left box gets one white pixel of four.
    Downsampler downsampler(4, 2, 2, 0xff204060u);
    const std::vector<std::uint32_t> white = {0xffffffffu};
    // The arguments are row, then column, so this pixel lies in columns 0 to 1, the left box; the
    // right box gets nothing and must keep the background exactly.
    downsampler.addPixels(1, 1, white);
    // Each channel is three parts background and one part white, and the 2 added before dividing
    // by 4 rounds to nearest. Red is (96 + 255 + 2) / 4 = 88, green 112 and blue 136, so the left
    // pixel is 0xff587088.
    const std::uint32_t left = 0xff000000u | ((0x20 * 3 + 0xff + 2) / 4) << 16 |
                               ((0x40 * 3 + 0xff + 2) / 4) << 8 | ((0x60 * 3 + 0xff + 2) / 4);
    EXPECT_EQ(downsampler.pixels(), (std::vector<std::uint32_t>{left, 0xff204060u}));
}

TEST(Downsampler, RunOfOneColourCountsAsItsPixels)
{
    // 23 x 3 into 4 x 1 boxes of 5 or 6 columns: the runs start and end inside boxes and cross
    // their edges.
    Downsampler runs(23, 3, 4, kBlack);
    Downsampler pixels(23, 3, 4, kBlack);
    const std::uint32_t colour = 0xff3c7dfeu;
    // Each entry is row, first column and count. The first fills a whole row, the second covers
    // columns 3 to 11 and so passes from one box into another, and the last is a single pixel.
    for (const auto &[y, x, count] : {std::array<int, 3>{0, 0, 23}, {1, 3, 9}, {2, 11, 1}}) {
        runs.addRun(y, x, static_cast<std::size_t>(count), colour);
        pixels.addPixels(y, x, std::vector<std::uint32_t>(static_cast<std::size_t>(count), colour));
    }
    EXPECT_EQ(runs.pixels(), pixels.pixels());
    // Without this check, two downsamplers that both ignored their input would agree and pass.
    EXPECT_NE(runs.pixels(), Downsampler(23, 3, 4, kBlack).pixels());
}

// Random raw values for a picture's rows, each below limit.
std::vector<std::vector<std::uint32_t>> randomRows(int width, int height, std::uint32_t limit,
                                                   unsigned seed)
{
    // A fixed seed gives the same rows on every run with one standard library. Another library's
    // distribution may draw other values, which does no harm, as the tests compare two decodings
    // of the same bytes and not stored results.
    std::mt19937 random(seed);
    // Both bounds are inclusive, hence the minus one. A limit of 0 would wrap round to the full
    // 32-bit range.
    std::uniform_int_distribution<std::uint32_t> values(0, limit - 1);
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(height));
    for (auto &row : rows) {
        for (int x = 0; x < width; ++x) {
            row.push_back(values(random));
        }
    }
    return rows;
}

std::vector<TColor> randomTable(std::size_t entries, unsigned seed)
{
    std::mt19937 random(seed);
    // Stops at 0xffffff so that the top byte of a TColor stays zero and each entry is a plain RGB
    // colour.
    std::uniform_int_distribution<std::uint32_t> colors(0, 0xffffff);
    std::vector<TColor> table;
    for (std::size_t i = 0; i < entries; ++i) {
        table.push_back(colors(random));
    }
    return table;
}

BmpLayout uncompressed(int width, int height, std::uint16_t bits, StoredOrder order, unsigned seed)
{
    BmpLayout layout;
    layout.width = width;
    // A negative height is how the format marks rows stored from the top. It must agree with the
    // order given to packRows below, or the picture would come out upside down.
    layout.height = order == StoredOrder::TopDown ? -height : height;
    layout.bitCount = bits;
    // Holds for 32-bit pixels, where 2^32 itself would not fit the type; the values then go up to
    // 0xfffffffe.
    std::uint32_t limit = 0xffffffffu;
    if (bits <= 8) {
        // For 8 bits the limit is 256 and the table has 255 entries; for 1 bit it is 2 and a
        // single entry.
        limit = 1u << bits;
        // One index of each depth has no entry, and so is black.
        layout.palette = randomTable(limit - 1, seed);
    } else if (bits == 16) {
        limit = 0x10000;
    } else if (bits == 24) {
        limit = 0x1000000;
    }
    // The pixels get another seed than the table, so the two are not drawn from the same sequence.
    layout.pixelData = packRows(randomRows(width, height, limit, seed + 1), bits, order);
    return layout;
}

BmpLayout withMasks(BmpLayout layout, std::vector<std::uint32_t> masks)
{
    // Masks count only under this compression value, so both are set together. They are given in
    // the order red, green, blue.
    layout.compression = kBiBitfields;
    layout.masks = std::move(masks);
    return layout;
}

// The compression value of RLE24 in an OS/2 2.x header.
constexpr std::uint32_t kOs2Rle24 = 4;

// A stream that paints runs and absolute stretches, clipped at the right edge or not, moves on
// with deltas and early ends of line, and stops with the end of bitmap before its last rows.
std::vector<std::uint8_t> randomRleStream(int width, int height, std::uint32_t compression,
                                          unsigned seed)
{
    // Bytes of count pixels: an index each, two to a byte, or three bytes each.
    const auto bytesOf = [compression](int count) {
        // Rounded up for an odd count: five RLE4 pixels take 3 bytes.
        if (compression == kBiRle4) {
            return (count + 1) / 2;
        }
        return compression == kOs2Rle24 ? 3 * count : count;
    };
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<std::uint8_t> stream;
    const auto put = [&](int value) { stream.push_back(static_cast<std::uint8_t>(value)); };
    // The stream goes from the bottom row up, and the one row left out here is the picture's top
    // row, which keeps its background.
    const int rows = height - 1;
    for (int row = 0; row < rows; ++row) {
        int x = 0;
        // Going on to width + 2 lets a code start at or just beyond the right edge. With counts of
        // up to 9, runs and stretches can reach well past it, which exercises the clipping.
        while (x < width + 2) {
            // Half the draws give a run and three in ten an absolute stretch. An 8 gives a delta
            // where one is allowed; any other draw ends the row early.
            const int kind = pick(0, 9);
            if (kind < 5) {
                // A run's count is at least 1, since a first byte of 0 announces an escape.
                const int count = pick(1, 9);
                put(count);
                // A run carries one value: three colour bytes in RLE24, otherwise a single byte,
                // which in RLE4 holds two indices painted in turn.
                for (int i = 0; i < (compression == kOs2Rle24 ? 3 : 1); ++i) {
                    put(pick(0, 255));
                }
                x += count;
            } else if (kind < 8) {
                // Starts at 3 because 0, 1 and 2 after a zero byte mean end of line, end of bitmap
                // and delta.
                const int count = pick(3, 9);
                const int bytes = bytesOf(count);
                put(0);
                put(count);
                // Absolute stretches are padded to an even number of bytes. Five RLE8 pixels take
                // 5 + 1 bytes, and three RLE24 pixels 9 + 1; without the padding the next code
                // would be read one byte off.
                for (int i = 0; i < bytes + bytes % 2; ++i) {
                    put(pick(0, 255));
                }
                x += count;
            } else if (kind == 8 && row + 1 < rows) {
                // Two right, one up: the next row's count starts further on.
                put(0);
                put(2);
                put(2);
                put(1);
                // The delta has already moved the stream up a row, so it is counted here too.
                // Otherwise more ends of line would follow than there are rows to paint. The guard
                // above keeps a delta from leaving the painted rows.
                ++row;
                x += 2;
            } else {
                break;
            }
        }
        // Written for a row that was filled as well as for one cut short, since running past the
        // right edge does not move the stream to the next row.
        put(0);
        put(0);
    }
    put(0);
    put(1);
    return stream;
}

BmpLayout runLength(int width, int height, std::uint32_t compression, unsigned seed)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.compression = compression;
    layout.bitCount = compression == kBiRle8 ? 8 : 4;
    // The stream's indices are not held to the table: 200 to 255 in RLE8 and 15 in RLE4 have no
    // entry, so missing entries are covered as well.
    layout.palette = randomTable(compression == kBiRle8 ? 200 : 15, seed);
    layout.pixelData = randomRleStream(width, height, compression, seed + 1);
    return layout;
}

BmpLayout rle24(int width, int height, unsigned seed)
{
    BmpLayout layout;
    // The header's size decides what the compression value means: 4 is RLE24 in this 64-byte OS/2
    // header but JPEG in a Windows one.
    layout.headerSize = 64;
    layout.width = width;
    layout.height = height;
    layout.compression = kOs2Rle24;
    layout.bitCount = 24;
    layout.pixelData = randomRleStream(width, height, kOs2Rle24, seed);
    return layout;
}

// Rows of white and black runs of 1 to 4 pixels and now and then 64, as the fax codes of T.4
// (Tables 2 and 3), an end of line before some rows.
BmpLayout huffman(int width, int height, unsigned seed)
{
    // Both tables are indexed by run length. Entry 0 only keeps the index equal to the length, as
    // the runs drawn below are at least 1 long.
    const std::array<std::string, 5> white = {"", "000111", "0111", "1000", "1011"};
    const std::array<std::string, 5> black = {"0000110111", "010", "11", "10", "011"};
    const std::string whiteMakeUp64 = "11011";
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string bits;
    for (int y = 0; y < height; ++y) {
        // About one row in three starts with the end-of-line code, eleven zeros and a one, so the
        // decoder has to accept rows with it and without it.
        if (pick(0, 2) == 0) {
            bits += "000000000001";
        }
        // In T.4 a row begins with white and the colours alternate. The flip stands in the loop's
        // increment, so it also happens after the continue below.
        bool isWhite = true;
        for (int x = 0; x < width; isWhite = !isWhite) {
            // Cut to what is left of the row, as the codes of a row must add up to exactly the
            // width.
            const int run = std::min(pick(1, 4), width - x);
            // 64 pixels need a make-up code followed by a terminating code, here the one for 4,
            // together 68 pixels. The long run is therefore taken only with at least 68 columns
            // left, which the narrower test pictures never have.
            if (isWhite && run == 4 && width - x >= 68 && pick(0, 3) == 0) {
                bits += whiteMakeUp64 + white[4];
                x += 68;
                continue;
            }
            bits += isWhite ? white[static_cast<std::size_t>(run)]
                            : black[static_cast<std::size_t>(run)];
            x += run;
        }
    }
    return huffmanLayout(width, height, bits, randomTable(2, seed));
}

// Pixels in a V5 header with the masks given, alpha last; alpha only from stored row
// firstAlphaRow on, counted from the bottom.
BmpLayout withAlpha(int width, int height, int bits, std::vector<std::uint32_t> masks,
                    int firstAlphaRow, unsigned seed)
{
    BmpLayout layout;
    // 124 bytes is the V5 header, which has a field for an alpha mask beside the three colour
    // masks.
    layout.headerSize = 124;
    layout.width = width;
    layout.height = height;
    layout.bitCount = static_cast<std::uint16_t>(bits);
    layout.compression = kBiBitfields;
    auto rows = randomRows(width, height, bits == 16 ? 0x10000 : 0xffffffffu, seed);
    for (int y = 0; y < height; ++y) {
        // Turns y, counted from the top, into the stored row. With 27 rows and firstAlphaRow 13, y
        // = 14 to 26 are stored first and lose their alpha, so a reader going through the file
        // meets the alpha only partway.
        if (height - 1 - y < firstAlphaRow) {
            for (auto &word : rows[static_cast<std::size_t>(y)]) {
                // Clears the alpha bits alone; the colour bits stay random, so a wrong treatment
                // of these pixels changes the averages.
                word &= ~masks[3];
            }
        }
    }
    // Moved only now because the loop above still reads masks[3].
    layout.masks = std::move(masks);
    layout.pixelData = packRows(rows, bits, StoredOrder::BottomUp);
    return layout;
}

// 35 x 27 pixels, 0xAARRGGBB.
BmpLayout argb32(int firstAlphaRow, unsigned seed)
{
    // With 27 rows, a firstAlphaRow of 0 leaves all the alpha in place, 26 leaves it in the last
    // stored row alone, and 27 clears it everywhere.
    return withAlpha(35, 27, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, firstAlphaRow, seed);
}

struct EncodingCase
{
    std::string name;
    // A function and not a finished layout, so the file is built when its test runs and not while
    // the list of cases is put together.
    std::function<BmpLayout()> layout;
    int side;
};

// Failure messages name the row.
void PrintTo(const EncodingCase &row, std::ostream *out)
{
    *out << row.name;
}

class ThumbnailOfEncoding : public testing::TestWithParam<EncodingCase>
{};

TEST_P(ThumbnailOfEncoding, EqualsBoxesAveragedFromTheWholePicture)
{
    // One set of bytes feeds both paths: the full decoding, averaged afterwards, and the thumbnail
    // made during decoding. The random pixels therefore need no expected values of their own.
    const std::vector<std::uint8_t> file = buildBmp(GetParam().layout());
    Picture picture;
    loadBitmapBytes(picture, file, {});
    const Thumbnail thumbnail = thumbnailOfBytes(file, GetParam().side, {});

    EXPECT_EQ(thumbnail.pictureWidth, picture.width());
    EXPECT_EQ(thumbnail.pictureHeight, picture.height());
    const Downsampler expectedSize(picture.width(), picture.height(), GetParam().side, kBlack);
    // The sizes are fatal checks because they are handed to boxAverage below; with a wrong size
    // the pixel comparison would only bury the real failure.
    ASSERT_EQ(thumbnail.width, expectedSize.width());
    ASSERT_EQ(thumbnail.height, expectedSize.height());
    EXPECT_EQ(thumbnail.pixels, boxAverage(picture.bits(), picture.width(), picture.height(),
                                           thumbnail.width, thumbnail.height));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ThumbnailOfEncoding,
    testing::Values(
        EncodingCase{"Rgb24", [] { return uncompressed(37, 23, 24, StoredOrder::BottomUp, 1); }, 5},
        EncodingCase{"Rgb24TopDown",
                     [] { return uncompressed(31, 29, 24, StoredOrder::TopDown, 2); }, 7},
        EncodingCase{"Rgb24SmallerThanTheSide",
                     [] { return uncompressed(5, 3, 24, StoredOrder::BottomUp, 3); }, 160},
        EncodingCase{"Indexed1", [] { return uncompressed(45, 19, 1, StoredOrder::BottomUp, 4); },
                     6},
        EncodingCase{"Indexed2", [] { return uncompressed(23, 41, 2, StoredOrder::BottomUp, 5); },
                     9},
        EncodingCase{"Indexed4", [] { return uncompressed(33, 17, 4, StoredOrder::TopDown, 6); },
                     4},
        EncodingCase{"Indexed8", [] { return uncompressed(51, 13, 8, StoredOrder::BottomUp, 7); },
                     8},
        EncodingCase{"Bitfields16Default",
                     [] { return uncompressed(27, 25, 16, StoredOrder::BottomUp, 8); }, 5},
        EncodingCase{"Bitfields16Masks565",
                     [] {
                         // Five bits of red, six of green and five of blue, so green has a
                         // different range from the other two and needs its own scaling to 8 bits.
                         return withMasks(uncompressed(29, 9, 16, StoredOrder::BottomUp, 9),
                                          {0xf800, 0x07e0, 0x001f});
                     },
                     3},
        EncodingCase{"Bitfields32Reordered",
                     [] {
                         // Ten bits a channel with red lowest, so each channel must be both moved
                         // and reduced to 8 bits.
                         return withMasks(uncompressed(19, 21, 32, StoredOrder::TopDown, 10),
                                          {0x000003ff, 0x000ffc00, 0x3ff00000});
                     },
                     6},
        EncodingCase{"Rle8", [] { return runLength(43, 27, kBiRle8, 11); }, 7},
        EncodingCase{"Rle8OneColumnThumbnail", [] { return runLength(101, 3, kBiRle8, 12); }, 1},
        EncodingCase{"Rle4", [] { return runLength(39, 31, kBiRle4, 13); }, 5},
        EncodingCase{"Rle4SmallerThanTheSide", [] { return runLength(9, 7, kBiRle4, 14); }, 160},
        EncodingCase{"Rle24", [] { return rle24(41, 29, 15); }, 6},
        EncodingCase{"Huffman1D", [] { return huffman(151, 37, 16); }, 7},
        EncodingCase{"Huffman1DSmallerThanTheSide", [] { return huffman(9, 5, 17); }, 160},
        EncodingCase{"Argb32Alpha", [] { return argb32(0, 18); }, 6},
        EncodingCase{"Argb32AlphaFromTheMiddleOn", [] { return argb32(13, 19); }, 6},
        EncodingCase{"Argb32AlphaOnlyInTheLastRow", [] { return argb32(26, 20); }, 4},
        EncodingCase{"Argb32AlphaAllZero", [] { return argb32(27, 21); }, 6},
        EncodingCase{"Rgba16WideGreenFromTheMiddleOn",
                     [] {
                         // Very uneven channels: one bit of red, nine of green, two of blue and
                         // four of alpha. Green must be narrowed to 8 bits while the others are
                         // widened.
                         return withAlpha(33, 21, 16, {0x0800, 0x01ff, 0x0600, 0xf000}, 9, 22);
                     },
                     5}),
    RowName());

std::string thumbnailFailure(const std::vector<std::uint8_t> &file, const PictureLimits &limits)
{
    try {
        thumbnailOfBytes(file, 160, limits);
    } catch (const PictureError &error) {
        return error.what();
    }
    // Returned when nothing is thrown, so a file that was wrongly accepted fails the comparison
    // with a readable text. Exceptions of other types pass through and fail the test.
    return "(no error)";
}

std::string loadFailure(const std::vector<std::uint8_t> &file, const PictureLimits &limits)
{
    Picture picture;
    try {
        loadBitmapBytes(picture, file, limits);
    } catch (const PictureError &error) {
        return error.what();
    }
    return "(no error)";
}

struct RefusalCase
{
    std::string name;
    std::function<std::vector<std::uint8_t>()> file;
    // The memory cases allow one byte less than needed: 30 x 10 pixels of 4 bytes take 1200 and
    // 1199 are allowed; with two copies, 20 x 10 pixels take 1600 and 1599 are allowed.
    PictureLimits limits;
    std::string message;
};

// Failure messages name the row.
void PrintTo(const RefusalCase &row, std::ostream *out)
{
    *out << row.name;
}

class RefusedThumbnail : public testing::TestWithParam<RefusalCase>
{};

TEST_P(RefusedThumbnail, FailsAsTheLoadFails)
{
    const std::vector<std::uint8_t> file = GetParam().file();
    // A thumbnail needs far less memory than the picture, yet it must be refused with the same
    // message as the load, under the same limits.
    EXPECT_EQ(thumbnailFailure(file, GetParam().limits), GetParam().message);
    EXPECT_EQ(loadFailure(file, GetParam().limits), GetParam().message);
}

std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> file, std::size_t cut)
{
    // The cut must not exceed the file's size, or the unsigned subtraction wraps. Two bytes take
    // the end-of-bitmap code off a run-length stream.
    file.resize(file.size() - cut);
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedThumbnail,
    testing::Values(
        RefusalCase{"NotABitmap", [] { return std::vector<std::uint8_t>(60, 'x'); }, {}, kInvalid},
        RefusalCase{"LastRowCutShort",
                    [] {
                        // A row of 13 pixels is 39 bytes and one of padding, so the byte cut off
                        // is padding only, and its absence still counts as a read error.
                        return truncated(
                            buildBmp(uncompressed(13, 7, 24, StoredOrder::BottomUp, 20)), 1);
                    },
                    {},
                    kReadError},
        RefusalCase{"RunLengthWithoutEnd",
                    [] { return truncated(buildBmp(runLength(13, 7, kBiRle8, 21)), 2); },
                    {},
                    kReadError},
        RefusalCase{"Rle24WithoutEnd",
                    [] { return truncated(buildBmp(rle24(13, 7, 24)), 2); },
                    {},
                    kReadError},
        RefusalCase{"Huffman1DRowsMissing",
                    [] { return truncated(buildBmp(huffman(60, 9, 25)), 8); },
                    {},
                    kReadError},
        RefusalCase{"Huffman1DBeyondTheMemory",
                    [] { return buildBmp(huffman(30, 10, 26)); },
                    {.memoryBytes = 30 * 10 * 4 - 1},
                    std::string("メモリを確保できません")},
        RefusalCase{"WiderThanTheSideBound",
                    [] { return buildBmp(uncompressed(33, 2, 8, StoredOrder::BottomUp, 22)); },
                    {.maxSide = 32},
                    kInvalid},
        RefusalCase{"MoreThanTheMemory",
                    [] { return buildBmp(runLength(20, 10, kBiRle4, 23)); },
                    {.memoryBytes = 20 * 10 * 4 * 2 - 1, .copies = 2},
                    std::string("メモリを確保できません")}),
    RowName());

// The largest picture a header can describe, of which the stream paints a few runs and skips the
// rest with deltas, ends of line and the end of bitmap.
std::vector<std::uint8_t> largestSparseRle()
{
    BmpLayout layout;
    layout.width = 0x7fffffff;
    layout.height = 0x7fffffff;
    layout.bitCount = 8;
    layout.compression = kBiRle8;
    // Index 0, the only one the stream uses, is white, so painted pixels differ from the black
    // background.
    layout.palette = {colorFromRgb(255, 255, 255)};
    // Three white pixels, a delta 255 right and 5 up, two more, an end of line, a delta 255 rows
    // up, one more pixel and the end of bitmap: six pixels in 18 bytes.
    layout.pixelData = {3, 0, 0, 2, 255, 5, 2, 0, 0, 0, 0, 2, 0, 255, 1, 0, 0, 1};
    return buildBmp(layout);
}

TEST(ThumbnailOfSparseRle, CostsNothingForThePixelsTheStreamPassesOver)
{
    // Were each of the 4.6 * 10^18 pixels visited, this would never end.
    const Thumbnail thumbnail = thumbnailOfBytes(largestSparseRle(), 160, {});
    // The sides must come back whole: their product is near 2^62, far beyond 32-bit arithmetic.
    EXPECT_EQ(thumbnail.pictureWidth, 0x7fffffff);
    EXPECT_EQ(thumbnail.pictureHeight, 0x7fffffff);
    EXPECT_EQ(thumbnail.width, 160);
    EXPECT_EQ(thumbnail.height, 160);
    // Six white pixels in boxes of 13 million squared leave every box black.
    EXPECT_EQ(thumbnail.pixels, std::vector<std::uint32_t>(160 * 160, kBlack));
}

TEST(ThumbnailOfSparseRle, IsRefusedBeyondTheSideBound)
{
    // The same file loads under the default limits above, so here it is the side bound alone that
    // refuses it.
    EXPECT_EQ(thumbnailFailure(largestSparseRle(), {.maxSide = 32767}), kInvalid);
}

TEST(ThumbnailOfFile, ReadsTheFileAsALoadDoes)
{
    TempFolder folder;
    const std::vector<std::uint8_t> file = buildBmp(runLength(41, 23, kBiRle8, 30));
    writeFileBytes(folder.file("runs.bmp"), file);
    // A file of no bytes counts as an empty picture and not as an invalid one, hence the zero
    // sides and the empty pixel list expected below.
    writeFileBytes(folder.file("empty.bmp"), {});

    const Thumbnail thumbnail = thumbnailOfFile(folder.file("runs.bmp"), 6, {});
    EXPECT_EQ(thumbnail.pixels, thumbnailOfBytes(file, 6, {}).pixels);

    const Thumbnail empty = thumbnailOfFile(folder.file("empty.bmp"), 6, {});
    EXPECT_EQ(empty.pictureWidth, 0);
    EXPECT_EQ(empty.pictureHeight, 0);
    EXPECT_TRUE(empty.pixels.empty());

    try {
        thumbnailOfFile(folder.file("missing.bmp"), 6, {});
        // Reached only if nothing was thrown. It records a failure without throwing, so the
        // handler below does not take it for the expected error.
        ADD_FAILURE() << "a missing file gave a thumbnail";
    } catch (const PictureError &error) {
        // The message holds the full path as it was passed in, so it is put together from the
        // temporary folder's name.
        EXPECT_EQ(error.what(), "ファイル " + folder.file("missing.bmp") + " は開けません");
    }
}

} // namespace
