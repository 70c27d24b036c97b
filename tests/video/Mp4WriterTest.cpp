// Videos of a photo-like picture with a bleed growing on it, read back by FFmpeg's own demuxer and
// H.264 decoder as a player reads them: H.264 in 4:2:0 at ten frames a second, a frame a tick,
// the index before the data, every frame close to its picture, and an odd side padded with the
// picture's own edge.

#include "video/Mp4Writer.h"

#include "tests/support/RowName.h"
#include "tests/video/ReadVideo.h"
#include "tests/video/TestPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr Pixel kBleed = 0xffc00000u;

struct VideoCase
{
    std::string name;
    int width;
    int height;
};

void PrintTo(const VideoCase &row, std::ostream *out)
{
    *out << row.name;
}

class Mp4WriterTest : public testing::TestWithParam<VideoCase>
{};

TEST_P(Mp4WriterTest, PlaysAsTheRecordingAtTenFramesASecond)
{
    const int width = GetParam().width;
    const int height = GetParam().height;
    // A drip a tick down the middle; the pictures are shown for these many ticks each.
    const int ticks[] = {1, 3, 1, 1, 2, 1, 4, 1};
    std::vector<Pixel> picture = photoLike(width, height);
    std::vector<std::vector<Pixel>> shown;
    Mp4Writer writer(width, height);
    int total = 0;
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        for (int y = 0; y < static_cast<int>(i) * height / 16; ++y) {
            for (int x = width / 2 - 3; x < width / 2 + 3; ++x) {
                picture[static_cast<std::size_t>(y * width + x)] = kBleed;
            }
        }
        writer.add(picture.data(), ticks[i]);
        for (int t = 0; t < ticks[i]; ++t) {
            shown.push_back(picture);
        }
        total += ticks[i];
    }
    const std::vector<std::uint8_t> file = writer.finish();

    // The index ("moov") before the data ("mdat").
    const std::string_view bytes(reinterpret_cast<const char *>(file.data()), file.size());
    ASSERT_NE(bytes.find("moov"), std::string_view::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));

    const ReadVideo video = readVideo(file);
    EXPECT_EQ(video.codec, static_cast<int>(AV_CODEC_ID_H264));
    EXPECT_EQ(video.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(video.frameRate.num, 10);
    EXPECT_EQ(video.frameRate.den, 1);
    EXPECT_NEAR(video.seconds, total * 0.1, 0.05);
    EXPECT_EQ(video.width, width + width % 2);
    EXPECT_EQ(video.height, height + height % 2);
    ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(total));
    // The picture at the start is close to the picture; later frames lose a little more where the
    // bleed's red meets the photo, whose colour 4:2:0 keeps only for every 2 x 2 pixels.
    EXPECT_GE(psnr(shown.front(), video.frames.front(), width, height, video.width), 35.0);
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        EXPECT_GE(psnr(shown[i], video.frames[i], width, height, video.width), 33.0)
            << "frame " << i;
    }
    // Inside the bleed, its colour, within what the encoder's rounding leaves of a saturated red.
    if (height >= 16) {
        const Pixel inside =
            video.frames.back()[static_cast<std::size_t>(height / 4 * video.width + width / 2)];
        for (int shift = 0; shift < 24; shift += 8) {
            EXPECT_NEAR(static_cast<int>((inside >> shift) & 0xffu),
                        static_cast<int>((kBleed >> shift) & 0xffu), 12)
                << std::hex << inside;
        }
    }
    // An odd side is padded with the picture's own edge: the column after the last is close to
    // the last, not black.
    if (width % 2 != 0) {
        const std::vector<Pixel> &first = video.frames.front();
        double difference = 0;
        for (int y = 0; y < height; ++y) {
            const Pixel edge = first[static_cast<std::size_t>(y * video.width + width - 1)];
            const Pixel pad = first[static_cast<std::size_t>(y * video.width + width)];
            difference += std::abs(static_cast<int>((edge >> 8) & 0xffu) -
                                   static_cast<int>((pad >> 8) & 0xffu));
        }
        EXPECT_LT(difference / height, 8.0);
    }
    std::printf("%d x %d, %d ticks: %zu bytes\n", width, height, total, file.size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Mp4WriterTest,
                         testing::Values(VideoCase{"OddSides", 641, 361},
                                         VideoCase{"FullHd", 1920, 1080},
                                         VideoCase{"OnePixel", 1, 1}),
                         RowName());

} // namespace
