#pragma once

#include "picture/PictureErrors.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVDictionary;
}

// A file of one stream made in memory by one of libavformat's muxers, from what one of
// libavcodec's encoders makes: the part the video and the animation formats share. The muxer may
// seek in the file and read it back, as the MP4 muxer does to put its index in front.
class MuxedFile
{
public:
    // A file in format ("mp4", "gif"), named name for the muxer's sake. Throws PictureError:
    // videoError() when libavformat has no such muxer, outOfMemoryError() when memory runs out.
    MuxedFile(const char *format, const char *name);
    ~MuxedFile();
    MuxedFile(const MuxedFile &) = delete;
    MuxedFile &operator=(const MuxedFile &) = delete;

    // Whether the format wants the stream's headers once, at its start.
    bool wantsGlobalHeader() const;
    // Adds the stream of codec, open already, and writes the file's header with options.
    void start(AVCodecContext *codec, AVDictionary **options);
    // Sends frame to the encoder (null: the end) and writes every packet it has ready.
    void encode(AVFrame *frame);
    // Ends the encoding and the file and hands the file over. Nothing may be encoded afterwards.
    std::vector<std::uint8_t> finish();

private:
    struct Muxer;
    std::unique_ptr<Muxer> muxer_;
};

// Raises the error an FFmpeg call's result tells of: outOfMemoryError() for ENOMEM, videoError()
// for any other failure.
void checkFfmpeg(int result);

// Raises outOfMemoryError() when an FFmpeg allocation made nothing.
template <typename T>
T *madeByFfmpeg(T *made)
{
    if (!made) {
        throw outOfMemoryError();
    }
    return made;
}
