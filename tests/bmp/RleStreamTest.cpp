// Run-length streams longer than the reader's chunk: read a chunk at a time, decoded alike
// wherever a code falls against the chunks' edges, through memory and through a file.

#include "bmp/BitmapFile.h"
#include "bmp/BmpReader.h"
#include "bmp/Thumbnail.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/MemorySource.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// A source of bytes in memory that notes the largest amount asked of it at once.
class RecordingSource final : public ByteSource
{
public:
    explicit RecordingSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}

    std::span<const std::uint8_t> take(std::size_t count) override
    {
        note(count);
        return inner_.take(count);
    }
    void read(std::span<const std::span<std::uint8_t>> pieces) override
    {
        std::size_t total = 0;
        for (const auto &piece : pieces) {
            total += piece.size();
        }
        note(total);
        inner_.read(pieces);
    }
    void skip(std::uint64_t count) override { inner_.skip(count); }
    std::uint64_t remaining() const override { return inner_.remaining(); }
    std::uint64_t offset() const override { return inner_.offset(); }
    void rewind(std::uint64_t offset) override { inner_.rewind(offset); }

    std::size_t largest() const { return largest_; }

private:
    void note(std::size_t count) { largest_ = std::max(largest_, count); }

    MemorySource inner_;
    std::size_t largest_ = 0;
};

const std::vector<TColor> kTable = {colorFromRgb(10, 20, 30), colorFromRgb(40, 50, 60),
                                    colorFromRgb(70, 80, 90), colorFromRgb(1, 2, 3),
                                    colorFromRgb(4, 5, 6),    colorFromRgb(7, 8, 9)};

// An 8 x 1 RLE8 picture whose stream first marks time with fillers, deltas that move nowhere,
// then paints an absolute stretch of indices 1 to 5 and a run of two 2s.
BmpLayout paddedStream(std::size_t fillers)
{
    BmpLayout layout;
    layout.width = 8;
    layout.height = 1;
    layout.bitCount = 8;
    layout.compression = kBiRle8;
    layout.palette = kTable;
    for (std::size_t i = 0; i < fillers; ++i) {
        layout.pixelData.insert(layout.pixelData.end(), {0, 2, 0, 0});
    }
    layout.pixelData.insert(layout.pixelData.end(), {0, 5, 1, 2, 3, 4, 5, 0, 2, 2, 0, 1});
    return layout;
}

std::vector<std::uint32_t> paddedStreamPixels()
{
    std::vector<std::uint32_t> pixels;
    for (const std::size_t index : {1u, 2u, 3u, 4u, 5u, 2u, 2u}) {
        pixels.push_back(pixelFromColor(kTable[index]));
    }
    pixels.push_back(kBlack);
    return pixels;
}

// Every place of the last codes against the edge of the first chunk, 2 bytes apart: with an end
// of line first, the codes move by 2 bytes and paint the second row instead.
TEST(RleStream, CodesAcrossTheChunkEdgeDecodeAlike)
{
    TempFolder folder;
    for (std::size_t fillers = kChunk / 4 - 5; fillers <= kChunk / 4 + 1; ++fillers) {
        for (const bool endOfLineFirst : {false, true}) {
            SCOPED_TRACE("fillers " + std::to_string(fillers) +
                         (endOfLineFirst ? ", end of line first" : ""));
            BmpLayout layout = paddedStream(fillers);
            layout.height = 2;
            std::vector<std::uint32_t> expected(8, kBlack);
            const std::vector<std::uint32_t> painted = paddedStreamPixels();
            expected.insert(endOfLineFirst ? expected.begin() : expected.end(), painted.begin(),
                            painted.end());
            if (endOfLineFirst) {
                layout.pixelData.insert(layout.pixelData.begin(), {0, 0});
            }
            const std::vector<std::uint8_t> file = buildBmp(layout);
            writeFileBytes(folder.file("stream.bmp"), file);
            Picture fromFile;
            loadBitmapFile(fromFile, folder.file("stream.bmp"), {});
            EXPECT_EQ(pixelsOf(fromFile), expected);
            EXPECT_EQ(thumbnailOfFile(folder.file("stream.bmp"), 160, {}).pixels, expected);
            // Cut anywhere in the last codes, the stream has no end.
            for (std::size_t cut = 1; cut <= 12; ++cut) {
                const std::vector<std::uint8_t> shorter(file.begin(),
                                                        file.end() - static_cast<long>(cut));
                Picture picture;
                try {
                    loadBitmapBytes(picture, shorter, {});
                    ADD_FAILURE() << "cut by " << cut << " loaded";
                } catch (const PictureError &error) {
                    EXPECT_EQ(error.what(), kReadError);
                }
            }
        }
    }
}

TEST(RleStream, IsReadAChunkAtATimeHoweverLongItIs)
{
    // Four mebibytes of fillers before the runs of a picture of eight pixels.
    const std::vector<std::uint8_t> file = buildBmp(paddedStream(1024 * 1024));
    RecordingSource source(file);
    const BmpImage image = BmpReader({}).read(source);
    EXPECT_EQ(std::vector<std::uint32_t>(image.pixels.begin(), image.pixels.end()),
              paddedStreamPixels());
    EXPECT_LE(source.largest(), kChunk);

    RecordingSource again(file);
    EXPECT_EQ(BmpReader({}).readThumbnail(again, 160).pixels, paddedStreamPixels());
    EXPECT_LE(again.largest(), kChunk);
}

TEST(RleStream, LongStreamWithoutEndIsReadErrorAndLeavesThePictureAlone)
{
    BmpLayout layout = paddedStream(300 * 1024);
    layout.pixelData.resize(layout.pixelData.size() - 2);
    TempFolder folder;
    writeFileBytes(folder.file("endless.bmp"), buildBmp(layout));
    Picture picture = randomPicture(2, 3, 5);
    const std::vector<std::uint32_t> before = pixelsOf(picture);
    try {
        loadBitmapFile(picture, folder.file("endless.bmp"), {});
        ADD_FAILURE() << "the load succeeded";
    } catch (const PictureError &error) {
        EXPECT_EQ(error.what(), kReadError);
    }
    EXPECT_EQ(pixelsOf(picture), before);
}

} // namespace
