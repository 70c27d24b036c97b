// Videos of a photo-like picture with a bleed growing on it, read back by FFmpeg's own demuxer and
// H.264 decoder as a player reads them: H.264 in 4:2:0 at ten frames a second, a frame a tick,
// the index before the data, every frame close to its picture, and an odd side padded with the
// picture's own edge.

#include "video/Mp4Writer.h"

#include "tests/support/RowName.h"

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
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr Pixel kBleed = 0xffc00000u;

// A photo-like picture: colours that change across it, with a little noise.
std::vector<Pixel> photo(int width, int height)
{
    std::vector<Pixel> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t hash = static_cast<std::uint32_t>(x) * 2654435761u ^
                                 static_cast<std::uint32_t>(y) * 2246822519u;
            hash ^= hash >> 15;
            const auto channel = [&](int base, int span, int at, int shift) {
                return static_cast<std::uint32_t>(base + at * span +
                                                  static_cast<int>((hash >> shift) & 7u));
            };
            const std::uint32_t red = channel(30, 200 / std::max(width, 1), x, 0);
            const std::uint32_t green = channel(40, 180 / std::max(height, 1), y, 3);
            const std::uint32_t blue =
                channel(60, 0, 0, 6) + static_cast<std::uint32_t>((x + y) % 97);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = 0xff000000u | red << 16 | green << 8 | blue;
        }
    }
    return pixels;
}

// The peak signal-to-noise ratio of decoded against expected over the picture's area, in dB.
double psnr(const std::vector<Pixel> &expected, const std::vector<Pixel> &decoded, int width,
            int height, int decodedWidth)
{
    double squares = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel a = expected[static_cast<std::size_t>(y * width + x)];
            const Pixel b = decoded[static_cast<std::size_t>(y * decodedWidth + x)];
            for (int shift = 0; shift < 24; shift += 8) {
                const double d = static_cast<double>((a >> shift) & 0xffu) -
                                 static_cast<double>((b >> shift) & 0xffu);
                squares += d * d;
            }
        }
    }
    const double mean = squares / (3.0 * width * height);
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// A video as FFmpeg reads it.
struct ReadVideo
{
    AVCodecID codec = AV_CODEC_ID_NONE;
    int pixelFormat = -1;
    AVRational frameRate{0, 1};
    double seconds = 0;
    int width = 0;
    int height = 0;
    std::vector<std::vector<Pixel>> frames; // every frame, as BGRA
};

ReadVideo readVideo(const std::vector<std::uint8_t> &bytes)
{
    ReadVideo video;
    char name[] = "/tmp/vrell-video-XXXXXX";
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    AVFormatContext *format = nullptr;
    EXPECT_EQ(avformat_open_input(&format, name, nullptr, nullptr), 0);
    ::unlink(name);
    if (!format) {
        return video;
    }
    EXPECT_GE(avformat_find_stream_info(format, nullptr), 0);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    EXPECT_GE(index, 0);
    AVStream *stream = format->streams[index];
    video.codec = stream->codecpar->codec_id;
    video.pixelFormat = stream->codecpar->format;
    video.frameRate = stream->avg_frame_rate;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    video.seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);

    const AVCodec *decoder = avcodec_find_decoder(video.codec);
    AVCodecContext *codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    EXPECT_EQ(avcodec_open2(codec, decoder, nullptr), 0);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *converter = nullptr;
    const auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            converter = sws_getCachedContext(
                converter, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND,
                nullptr, nullptr, nullptr);
            const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
            sws_setColorspaceDetails(converter, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
            std::vector<Pixel> pixels(static_cast<std::size_t>(frame->width * frame->height));
            auto *out = reinterpret_cast<std::uint8_t *>(pixels.data());
            const int stride = frame->width * 4;
            sws_scale(converter, frame->data, frame->linesize, 0, frame->height, &out, &stride);
            video.frames.push_back(std::move(pixels));
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(codec, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    receive();
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return video;
}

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
    std::vector<Pixel> picture = photo(width, height);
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
    EXPECT_EQ(video.codec, AV_CODEC_ID_H264);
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
