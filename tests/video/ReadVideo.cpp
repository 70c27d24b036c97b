/*
 * Puts encoded bytes into a temporary file and reads them back, a video through FFmpeg's libraries
 * in this process and a GIF through a Python script in a child process. Both readers gather whole
 * frames as pixels in rows without gaps, which psnr can measure against the pictures a test
 * expected. Most problems are reported as non-fatal test failures, so a reader can still return a
 * partly filled result.
 */
#include "tests/video/ReadVideo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// Only the three colour bytes count; alpha is left out. Each picture is indexed by its own row
// length, so a frame padded from 641 to 642 pixels still lines up: row 1 starts at 641 in expected
// and at 642 in decoded.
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
    // Identical pictures have a mean of 0, which would divide by zero, so 99 stands for them. A
    // difference of 4 in every channel gives a mean of 16 and about 36.1 dB.
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

namespace {

// The bytes in a file of their own, which is gone with the object.
struct TemporaryFile
{
    std::string name;
    explicit TemporaryFile(const std::vector<std::uint8_t> &bytes)
    {
        // mkstemp writes the name it chose over the X's, so the pattern is a writable array and is
        // copied to name only after the call.
        char pattern[] = "/tmp/vrell-video-XXXXXX";
        const int fd = ::mkstemp(pattern);
        EXPECT_GE(fd, 0);
        name = pattern;
        if (!bytes.empty()) {
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        ::close(fd);
    }
    ~TemporaryFile() { ::unlink(name.c_str()); }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
};

} // namespace

PillowGif readGifWithPillow(const std::vector<std::uint8_t> &bytes)
{
    PillowGif gif;
    const TemporaryFile source(bytes);
    const TemporaryFile frames({});
    const std::string command = std::string(VRELL_DEBIAN_PYTHON) + " " + VRELL_GIF_FRAMES_SCRIPT +
                                " " + source.name + " " + frames.name;
    // system waits for the script to end, so its output can be read from the start right after.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(frames.name, std::ios::binary);
    // Reads a 32-bit word in the machine's own byte order. Once the stream has failed, read stores
    // nothing and the word stays -1, which the check of count below turns down.
    const auto word = [&in] {
        std::int32_t value = -1;
        in.read(reinterpret_cast<char *>(&value), sizeof(value));
        return value;
    };
    gif.loop = word();
    const int count = word();
    gif.width = word();
    gif.height = word();
    if (!in || count < 0 || gif.width <= 0 || gif.height <= 0) {
        ADD_FAILURE() << "Pillow wrote no frames";
        return gif;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(gif.width * gif.height) * 3);
    for (int i = 0; i < count && in; ++i) {
        gif.milliseconds.push_back(word());
        const int left = word();
        const int top = word();
        const int right = word();
        const int bottom = word();
        // The right and bottom edges lie just past the rectangle: from 10 to 14 is 4 wide.
        gif.drawn.push_back(PixelRect{left, top, right - left, bottom - top});
        in.read(reinterpret_cast<char *>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        std::vector<Pixel> pixels(rgb.size() / 3);
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            pixels[p] = pixelFromRgb(rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]);
        }
        gif.frames.push_back(std::move(pixels));
    }
    EXPECT_TRUE(in) << "Pillow's frames end early";
    return gif;
}

ReadVideo readVideo(const std::vector<std::uint8_t> &bytes)
{
    ReadVideo video;
    const TemporaryFile file(bytes);
    AVFormatContext *format = nullptr;
    EXPECT_EQ(avformat_open_input(&format, file.name.c_str(), nullptr, nullptr), 0);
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

    const AVCodec *decoder = avcodec_find_decoder(static_cast<AVCodecID>(video.codec));
    AVCodecContext *codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    EXPECT_EQ(avcodec_open2(codec, decoder, nullptr), 0);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *converter = nullptr;
    // A packet need not give exactly one frame, as the decoder may hold some back, so this takes
    // all that are ready.
    const auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            converter = sws_getCachedContext(
                converter, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND,
                nullptr, nullptr, nullptr);
            // The frames are taken as BT.709 in limited range and become full-range RGB, with
            // brightness 0 and with contrast and saturation at 1.0 in 16.16 fixed point. Left to
            // its defaults, swscale would use BT.601's coefficients and shift the colours.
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
            video.frameSeconds.push_back(static_cast<double>(packet->duration) *
                                         av_q2d(stream->time_base));
            avcodec_send_packet(codec, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that no more will come, so it gives out the frames it still
    // holds; without it the last ones could be missing.
    avcodec_send_packet(codec, nullptr);
    receive();
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return video;
}
