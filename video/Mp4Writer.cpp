#include "video/Mp4Writer.h"

#include "video/MuxedFile.h"
#include "video/VideoErrors.h"

#include <algorithm>
#include <cassert>

extern "C" {
#include <libavcodec/avcodec.h>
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

} // namespace

struct Mp4Writer::Encoder
{
    int width = 0;
    int height = 0;
    // The video's sides: the picture's, made even.
    int videoWidth = 0;
    int videoHeight = 0;
    std::int64_t nextPts = 0;

    MuxedFile file{"mp4", "recording.mp4"};
    AVCodecContext *codec = nullptr;
    SwsContext *converter = nullptr;
    AVFrame *frame = nullptr;
    // The picture with its edge copied once more where a side is odd.
    std::vector<Pixel> padded;

    ~Encoder()
    {
        av_frame_free(&frame);
        sws_freeContext(converter);
        avcodec_free_context(&codec);
    }
};

Mp4Writer::Mp4Writer(int width, int height) : encoder_(std::make_unique<Encoder>())
{
    Encoder &e = *encoder_;
    e.width = width;
    e.height = height;
    e.videoWidth = width + width % 2;
    e.videoHeight = height + height % 2;

    const AVCodec *h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) {
        throw videoError();
    }
    e.codec = madeByFfmpeg(avcodec_alloc_context3(h264));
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
    if (e.file.wantsGlobalHeader()) {
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    checkFfmpeg(av_opt_set(e.codec->priv_data, "crf", kQuality, 0));
    checkFfmpeg(av_opt_set(e.codec->priv_data, "preset", kPreset, 0));
    checkFfmpeg(avcodec_open2(e.codec, h264, nullptr));

    AVDictionary *options = nullptr;
    try {
        checkFfmpeg(av_dict_set(&options, "movflags", "+faststart", 0));
        e.file.start(e.codec, &options);
    } catch (...) {
        av_dict_free(&options);
        throw;
    }
    av_dict_free(&options);

    e.converter =
        sws_getContext(e.videoWidth, e.videoHeight, AV_PIX_FMT_BGRA, e.videoWidth, e.videoHeight,
                       AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP,
                       nullptr, nullptr, nullptr);
    if (!e.converter) {
        throw videoError();
    }
    // The picture's RGB as BT.709 in the limited range, as the stream says.
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    checkFfmpeg(sws_setColorspaceDetails(e.converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16));
    e.frame = madeByFfmpeg(av_frame_alloc());
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = e.videoWidth;
    e.frame->height = e.videoHeight;
    checkFfmpeg(av_frame_get_buffer(e.frame, 0));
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
    checkFfmpeg(av_frame_make_writable(e.frame));
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(source);
    const int stride = e.videoWidth * static_cast<int>(sizeof(Pixel));
    sws_scale(e.converter, &bytes, &stride, 0, e.videoHeight, e.frame->data, e.frame->linesize);
    // A picture shown for several ticks is the same frame again, which costs the encoder little.
    for (int i = 0; i < ticks; ++i) {
        e.frame->pts = e.nextPts++;
        e.file.encode(e.frame);
    }
}

std::vector<std::uint8_t> Mp4Writer::finish()
{
    return encoder_->file.finish();
}
