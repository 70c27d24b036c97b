/*
 * Sends an encoder's packets through a libavformat muxer whose output lands in a byte vector
 * instead of on disk. The muxer writes, reads and seeks there through three callbacks, and can
 * open the vector again to read back what it wrote. The calls have one order: construct, start()
 * with an opened codec, encode() for each frame, finish() once. The codec is borrowed and must
 * live until finish() returns.
 */
#include "video/MuxedFile.h"

#include "video/VideoErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

constexpr int kIoBufferSize = 64 * 1024;

// The file, made in memory: libavformat writes it, seeks in it, and may read it back.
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
        // After a seek back, a write may begin inside the file, so only what passes the end grows
        // it. With 100 bytes, 30 written at 40 overwrite and the size stays 100; 30 written at 90
        // make it 120.
        if (file->at + count > file->bytes.size()) {
            file->bytes.resize(file->at + count);
        }
    } catch (const std::bad_alloc &) {
        // An exception must not pass through libavformat's C code, so it becomes an error code.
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
        // A question about the size only: the position stays where it is.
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
    // A position past the end is accepted; the next write there grows the file and fills the gap
    // with zeros.
    file->at = static_cast<std::size_t>(to);
    return to;
}

AVIOContext *memoryContext(MemoryFile *file, bool writing)
{
    // libavformat may free or replace this buffer, so it has to come from FFmpeg's allocator.
    auto *buffer = static_cast<unsigned char *>(madeByFfmpeg(av_malloc(kIoBufferSize)));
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
        // Frees the buffer the context holds now, which may not be the one memoryContext() gave
        // it.
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
}

// A muxer that reads its output back (the MP4 muxer, to put the index in front) opens it again,
// by name: here the file in memory, read through a context of its own.
int openAgain(AVFormatContext *format, AVIOContext **context, const char *, int flags,
              AVDictionary **)
{
    if ((flags & AVIO_FLAG_WRITE) != 0) {
        return AVERROR(EINVAL);
    }
    auto *written = static_cast<MemoryFile *>(format->opaque);
    try {
        // A copy with a position of its own: the muxer can overwrite the file while it reads the
        // old bytes here.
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

void checkFfmpeg(int result)
{
    if (result == AVERROR(ENOMEM)) {
        throw outOfMemoryError();
    }
    if (result < 0) {
        throw videoError();
    }
}

struct MuxedFile::Muxer
{
    MemoryFile file;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    AVPacket *packet = nullptr;
    bool started = false;
    bool finished = false;

    ~Muxer()
    {
        av_packet_free(&packet);
        // A muxer may hold packets until the trailer (the GIF muxer holds one back to learn how
        // long it lasts), and frees them there: a file given up is ended too, and thrown away.
        if (started && !finished) {
            av_write_trailer(format);
        }
        if (format) {
            freeContext(format->pb);
            format->pb = nullptr;
            avformat_free_context(format);
        }
    }
};

MuxedFile::MuxedFile(const char *format, const char *name) : muxer_(std::make_unique<Muxer>())
{
    Muxer &m = *muxer_;
    // FFmpeg's messages are for its developers; a failure is told to the user as the program's
    // own.
    av_log_set_level(AV_LOG_ERROR);
    // A throw from here on still runs ~Muxer(), as muxer_ is complete already.
    checkFfmpeg(avformat_alloc_output_context2(&m.format, nullptr, format, nullptr));
    m.format->opaque = &m.file;
    m.format->io_open = &openAgain;
    m.format->io_close2 = &closeAgain;
    m.format->url = madeByFfmpeg(av_strdup(name));
    m.format->pb = memoryContext(&m.file, true);
    m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m.packet = madeByFfmpeg(av_packet_alloc());
}

MuxedFile::~MuxedFile() = default;

bool MuxedFile::wantsGlobalHeader() const
{
    return (muxer_->format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

void MuxedFile::start(AVCodecContext *codec, AVDictionary **options)
{
    Muxer &m = *muxer_;
    m.codec = codec;
    m.stream = madeByFfmpeg(avformat_new_stream(m.format, nullptr));
    // Only a wish: writing the header may choose another time base for the stream, which is why
    // encode() rescales.
    m.stream->time_base = codec->time_base;
    m.stream->avg_frame_rate = codec->framerate;
    checkFfmpeg(avcodec_parameters_from_context(m.stream->codecpar, codec));
    checkFfmpeg(avformat_write_header(m.format, options));
    m.started = true;
}

void MuxedFile::encode(AVFrame *frame)
{
    Muxer &m = *muxer_;
    checkFfmpeg(avcodec_send_frame(m.codec, frame));
    for (;;) {
        const int result = avcodec_receive_packet(m.codec, m.packet);
        // EAGAIN: the encoder wants another frame first. EOF: after the null frame, its last
        // packet is out.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        checkFfmpeg(result);
        // With a codec base of 1/10 and a stream base of 1/1000, a timestamp of 3 becomes 300.
        av_packet_rescale_ts(m.packet, m.codec->time_base, m.stream->time_base);
        m.packet->stream_index = m.stream->index;
        // Takes over the packet's data and leaves it blank, so one packet serves the whole file.
        checkFfmpeg(av_interleaved_write_frame(m.format, m.packet));
    }
}

std::vector<std::uint8_t> MuxedFile::finish()
{
    Muxer &m = *muxer_;
    encode(nullptr);
    // Set before the trailer is tried: if that fails, ~Muxer() must not write it a second time.
    m.finished = true;
    checkFfmpeg(av_write_trailer(m.format));
    // Bytes still in the context's buffer have to reach the vector before it is moved out.
    avio_flush(m.format->pb);
    return std::move(m.file.bytes);
}
