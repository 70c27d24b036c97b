#pragma once

#include "core/Pixel.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct WebPAnimEncoder;

// An animated WebP file made frame by frame: whole canvases go in, each with the time from which
// it is shown, and the file's bytes come out. Only the part of a canvas that differs from the one
// before is stored, and a canvas equal to the one before lengthens that frame instead of adding
// one.
//
// The first frame is stored without loss when that is small (a drawing, the blank picture) and
// lossy at good quality when it would be large (a photo); every later frame is stored without
// loss, so the drips show exactly what the picture showed.
class AnimationEncoder
{
public:
    // Throws cannotRecordEmptyError() for an empty canvas and recordingTooLongSideError() for a
    // side longer than an animated WebP file holds.
    static void checkSize(int width, int height);

    // Throws what checkSize() throws, and std::bad_alloc when there is no memory for the encoder.
    AnimationEncoder(int width, int height);
    ~AnimationEncoder();
    AnimationEncoder(const AnimationEncoder &) = delete;
    AnimationEncoder &operator=(const AnimationEncoder &) = delete;

    // Adds canvas, width * height pixels row after row from the top, as the frame shown from
    // timestamp on; the timestamps never go back. Only read, although libwebp takes it writable.
    // Throws std::bad_alloc when memory runs out and encodingError() for any other failure.
    void add(std::span<Pixel> canvas, std::chrono::milliseconds timestamp);
    // Ends the last frame at end and returns the file, which plays in a loop. Needs a frame.
    std::vector<std::uint8_t> finish(std::chrono::milliseconds end);

private:
    struct Deleter
    {
        void operator()(WebPAnimEncoder *encoder) const;
    };

    int width_;
    int height_;
    std::optional<std::chrono::milliseconds> firstTimestamp_; // nothing until the first frame
    std::unique_ptr<WebPAnimEncoder, Deleter> encoder_;
};
