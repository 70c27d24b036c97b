#include "video/GifWriter.h"

#include "video/MuxedFile.h"
#include "video/VideoErrors.h"

#include <cassert>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace {

// One frame a tick of 100 ms.
constexpr AVRational kTick{1, 10};
constexpr AVRational kTicksPerSecond{10, 1};

} // namespace

struct GifWriter::Encoder
{
    std::int64_t nextPts = 0;
    MuxedFile file{"gif", "recording.gif"};
    AVCodecContext *codec = nullptr;
    AVFrame *frame = nullptr;

    ~Encoder()
    {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

GifWriter::GifWriter(int width, int height, const std::array<Pixel, 256> &palette)
    : encoder_(std::make_unique<Encoder>())
{
    Encoder &e = *encoder_;
    const AVCodec *gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (!gif) {
        throw videoError();
    }
    e.codec = madeByFfmpeg(avcodec_alloc_context3(gif));
    e.codec->width = width;
    e.codec->height = height;
    e.codec->pix_fmt = AV_PIX_FMT_PAL8;
    e.codec->time_base = kTick;
    e.codec->framerate = kTicksPerSecond;
    checkFfmpeg(avcodec_open2(e.codec, gif, nullptr));

    AVDictionary *options = nullptr;
    try {
        // Loops for ever; the last frame, like every other, lasts a tick.
        checkFfmpeg(av_dict_set(&options, "loop", "0", 0));
        checkFfmpeg(av_dict_set(&options, "final_delay", "10", 0));
        e.file.start(e.codec, &options);
    } catch (...) {
        av_dict_free(&options);
        throw;
    }
    av_dict_free(&options);

    e.frame = madeByFfmpeg(av_frame_alloc());
    e.frame->format = AV_PIX_FMT_PAL8;
    e.frame->width = width;
    e.frame->height = height;
    checkFfmpeg(av_frame_get_buffer(e.frame, 0));
    // A PAL8 frame's palette: 256 words 0xAARRGGBB, as a Pixel is laid out.
    std::memcpy(e.frame->data[1], palette.data(), sizeof(palette));
}

GifWriter::~GifWriter() = default;

std::uint8_t *GifWriter::picture()
{
    // The encoder keeps the frame added last to find what changed; the picture to add next is a
    // copy.
    checkFfmpeg(av_frame_make_writable(encoder_->frame));
    return encoder_->frame->data[0];
}

int GifWriter::rowBytes() const
{
    return encoder_->frame->linesize[0];
}

void GifWriter::add(int ticks)
{
    assert(ticks > 0);
    Encoder &e = *encoder_;
    // A frame each tick, so that every frame lasts 100 ms; one that changes nothing costs the
    // encoder a pixel.
    for (int i = 0; i < ticks; ++i) {
        e.frame->pts = e.nextPts++;
        e.file.encode(e.frame);
    }
}

std::vector<std::uint8_t> GifWriter::finish()
{
    return encoder_->file.finish();
}
