#include "video/Mp4Writer.h"

#include "picture/PictureErrors.h"
#include "video/VideoErrors.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// One frame a tick of 100 ms.
constexpr AVRational kTick{1, 10};
constexpr AVRational kTicksPerSecond{10, 1};
// x264's constant quality: lower is better. At 18 the bleed's edges stay sharp and a photo keeps
// its grain, while a drip that changes a few pixels costs a few hundred bytes.
constexpr const char *kQuality = "18";
// Fast enough to keep up with a 4K recording on two processors.
constexpr const char *kPreset = "veryfast";
// A key frame every ten seconds at the most, so that a player can seek.
constexpr int kLongestGop = 100;
constexpr int kIoBufferSize = 64 * 1024;

void check(int result)
{
    if (result == AVERROR(ENOMEM)) {
        throw outOfMemoryError();
    }
    if (result < 0) {
        throw videoError();
    }
}

template <typename T>
T *checked(T *made)
{
    if (!made) {
        throw outOfMemoryError();
    }
    return made;
}

// The file, made in memory: libavformat writes it, seeks in it, and, to put the index in front,
// reads it back.
struct MemoryFile
{
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};

// libavformat 61 (FFmpeg 7) hands the bytes to write as const.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t *;
#else
using WrittenBytes = std::uint8_t *;
#endif

int writeTo(void *opaque, WrittenBytes bytes, int size)
{
    auto *file = static_cast<MemoryFile *>(opaque);
    const auto count = static_cast<std::size_t>(size);
    try {
        if (file->at + count > file->bytes.size()) {
            file->bytes.resize(file->at + count);
        }
    } catch (const std::bad_alloc &) {
        return AVERROR(ENOMEM);
    }
    std::memcpy(file->bytes.data() + file->at, bytes, count);
    file->at += count;
    return size;
}

int readFrom(void *opaque, std::uint8_t *bytes, int size)
{
    auto *file = static_cast<MemoryFile *>(opaque);
    const std::size_t count =
        std::min(static_cast<std::size_t>(size), file->bytes.size() - file->at);
    if (count == 0) {
        return AVERROR_EOF;
    }
    std::memcpy(bytes, file->bytes.data() + file->at, count);
    file->at += count;
    return static_cast<int>(count);
}

std::int64_t seekIn(void *opaque, std::int64_t offset, int whence)
{
    auto *file = static_cast<MemoryFile *>(opaque);
    const auto size = static_cast<std::int64_t>(file->bytes.size());
    std::int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        to = offset;
        break;
    case SEEK_CUR:
        to = static_cast<std::int64_t>(file->at) + offset;
        break;
    case SEEK_END:
        to = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (to < 0) {
        return AVERROR(EINVAL);
    }
    file->at = static_cast<std::size_t>(to);
    return to;
}

AVIOContext *memoryContext(MemoryFile *file, bool writing)
{
    auto *buffer = static_cast<unsigned char *>(checked(av_malloc(kIoBufferSize)));
    AVIOContext *context = avio_alloc_context(buffer, kIoBufferSize, writing ? 1 : 0, file,
                                              &readFrom, writing ? &writeTo : nullptr, &seekIn);
    if (!context) {
        av_free(buffer);
        throw outOfMemoryError();
    }
    return context;
}

void freeContext(AVIOContext *context)
{
    if (context) {
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
}

// To put the index in front, the MP4 muxer opens its output again, by name, for reading: here the
// file in memory, read through a context of its own.
int openAgain(AVFormatContext *format, AVIOContext **context, const char *, int flags,
              AVDictionary **)
{
    if ((flags & AVIO_FLAG_WRITE) != 0) {
        return AVERROR(EINVAL);
    }
    auto *written = static_cast<MemoryFile *>(format->opaque);
    try {
        auto *reader = new MemoryFile{written->bytes, 0};
        *context = memoryContext(reader, false);
    } catch (...) {
        return AVERROR(ENOMEM);
    }
    return 0;
}

int closeAgain(AVFormatContext *, AVIOContext *context)
{
    delete static_cast<MemoryFile *>(context->opaque);
    freeContext(context);
    return 0;
}

} // namespace

struct Mp4Writer::Encoder
{
    int width = 0;
    int height = 0;
    // The video's sides: the picture's, made even.
    int videoWidth = 0;
    int videoHeight = 0;
    std::int64_t nextPts = 0;

    MemoryFile file;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    SwsContext *converter = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    // The picture with its edge copied once more where a side is odd.
    std::vector<Pixel> padded;
    bool headerWritten = false;

    ~Encoder()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(converter);
        avcodec_free_context(&codec);
        if (format) {
            freeContext(format->pb);
            format->pb = nullptr;
            avformat_free_context(format);
        }
    }

    // Sends frame (null: the end) to the encoder and writes every packet it has ready.
    void encode(AVFrame *input)
    {
        check(avcodec_send_frame(codec, input));
        for (;;) {
            const int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return;
            }
            check(result);
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(format, packet));
        }
    }
};

Mp4Writer::Mp4Writer(int width, int height) : encoder_(std::make_unique<Encoder>())
{
    Encoder &e = *encoder_;
    e.width = width;
    e.height = height;
    e.videoWidth = width + width % 2;
    e.videoHeight = height + height % 2;

    // FFmpeg's messages are for its developers; a failure is told to the user as the program's
    // own.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec *h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) {
        throw videoError();
    }
    check(avformat_alloc_output_context2(&e.format, nullptr, "mp4", nullptr));
    e.format->opaque = &e.file;
    e.format->io_open = &openAgain;
    e.format->io_close2 = &closeAgain;
    e.format->url = checked(av_strdup("recording.mp4"));
    e.format->pb = memoryContext(&e.file, true);
    e.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    e.codec = checked(avcodec_alloc_context3(h264));
    e.codec->width = e.videoWidth;
    e.codec->height = e.videoHeight;
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->time_base = kTick;
    e.codec->framerate = kTicksPerSecond;
    e.codec->gop_size = kLongestGop;
    // What players assume of a video with no other word: BT.709 colours in the limited range.
    e.codec->color_range = AVCOL_RANGE_MPEG;
    e.codec->colorspace = AVCOL_SPC_BT709;
    e.codec->color_primaries = AVCOL_PRI_BT709;
    e.codec->color_trc = AVCOL_TRC_BT709;
    if ((e.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(av_opt_set(e.codec->priv_data, "crf", kQuality, 0));
    check(av_opt_set(e.codec->priv_data, "preset", kPreset, 0));
    check(avcodec_open2(e.codec, h264, nullptr));

    e.stream = checked(avformat_new_stream(e.format, nullptr));
    e.stream->time_base = kTick;
    e.stream->avg_frame_rate = kTicksPerSecond;
    check(avcodec_parameters_from_context(e.stream->codecpar, e.codec));

    AVDictionary *options = nullptr;
    check(av_dict_set(&options, "movflags", "+faststart", 0));
    const int written = avformat_write_header(e.format, &options);
    av_dict_free(&options);
    check(written);
    e.headerWritten = true;

    e.converter =
        sws_getContext(e.videoWidth, e.videoHeight, AV_PIX_FMT_BGRA, e.videoWidth, e.videoHeight,
                       AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP,
                       nullptr, nullptr, nullptr);
    if (!e.converter) {
        throw videoError();
    }
    // The picture's RGB as BT.709 in the limited range, as the stream says.
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    check(sws_setColorspaceDetails(e.converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16));
    e.frame = checked(av_frame_alloc());
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = e.videoWidth;
    e.frame->height = e.videoHeight;
    check(av_frame_get_buffer(e.frame, 0));
    e.packet = checked(av_packet_alloc());
    if (e.videoWidth != width || e.videoHeight != height) {
        e.padded.resize(static_cast<std::size_t>(e.videoWidth) *
                        static_cast<std::size_t>(e.videoHeight));
    }
}

Mp4Writer::~Mp4Writer() = default;

void Mp4Writer::add(const Pixel *picture, int ticks)
{
    assert(ticks > 0);
    Encoder &e = *encoder_;
    const Pixel *source = picture;
    if (!e.padded.empty()) {
        const auto width = static_cast<std::size_t>(e.width);
        const auto videoWidth = static_cast<std::size_t>(e.videoWidth);
        for (int y = 0; y < e.videoHeight; ++y) {
            const Pixel *row =
                picture + static_cast<std::size_t>(std::min(y, e.height - 1)) * width;
            Pixel *to = e.padded.data() + static_cast<std::size_t>(y) * videoWidth;
            std::copy(row, row + width, to);
            if (videoWidth > width) {
                to[width] = row[width - 1];
            }
        }
        source = e.padded.data();
    }
    check(av_frame_make_writable(e.frame));
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(source);
    const int stride = e.videoWidth * static_cast<int>(sizeof(Pixel));
    sws_scale(e.converter, &bytes, &stride, 0, e.videoHeight, e.frame->data, e.frame->linesize);
    // A picture shown for several ticks is the same frame again, which costs the encoder little.
    for (int i = 0; i < ticks; ++i) {
        e.frame->pts = e.nextPts++;
        e.encode(e.frame);
    }
}

std::vector<std::uint8_t> Mp4Writer::finish()
{
    Encoder &e = *encoder_;
    e.encode(nullptr);
    check(av_write_trailer(e.format));
    avio_flush(e.format->pb);
    return std::move(e.file.bytes);
}
