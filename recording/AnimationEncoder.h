#pragma once

#include "core/Pixel.h"
#include "webp/AnimationBytes.h"

#include <cstdint>
#include <optional>
#include <vector>

class FrameUpdate;

// An animated WebP file made tick by tick: the picture as it was at tick 0, then a frame for each
// tick that changed it, shown from that tick until the next frame's. A frame holds only the pixels
// that changed, in the rectangle around them, blended onto the picture the player shows; the work
// follows the changed pixels, not the picture's size.
//
// The first frame is stored without loss when that is small (a drawing, the blank picture) and
// lossy at good quality when it would be large (a photo); every later frame is stored without
// loss, so the drips show exactly what the picture showed.
class AnimationEncoder
{
public:
    // Throws cannotRecordEmptyError() for an empty picture and recordingTooLongSideError() for a
    // side longer than an animated WebP file holds.
    static void checkSize(int width, int height);

    // What add() did with an update.
    enum class Added
    {
        // A frame of the pixels it changed.
        Frame,
        // Nothing: it changed no pixel, and the frame before is shown longer.
        Nothing,
        // Nothing: its frame would have taken the file beyond its byte limit. The file ends with
        // the frame before, and no frame may follow.
        NoRoom,
    };

    // Encodes picture, width * height pixels row after row from the top, as the first frame, which
    // is kept whatever its size. The file takes at most maxBytes beyond it. Throws what checkSize()
    // throws, std::bad_alloc when memory runs out and encodingError() for any other failure.
    AnimationEncoder(std::vector<Pixel> picture, int width, int height, std::uint64_t maxBytes);

    // Adds a frame of what update changed, shown from its tick on; the ticks only grow. Throws
    // std::bad_alloc when memory runs out and encodingError() for any other failure.
    Added add(const FrameUpdate &update);
    // Ends the last frame at endTick and hands over the file.
    AnimationBytes finish(int endTick);

private:
    // The pixels of an update that differ from the canvas.
    struct Change
    {
        // The rectangle around them, its corner moved up and left to even coordinates as a
        // frame's must be.
        PixelRect rect;
        std::size_t pixels = 0;
    };

    // What update changes, found without changing the canvas; nothing when no pixel differs.
    std::optional<Change> changeOf(const FrameUpdate &update) const;
    // The frame of the pixels of update that differ from the canvas; the canvas takes them.
    ImageChunks encodeChange(const FrameUpdate &update, const Change &change);

    int width_;
    int height_;
    std::uint64_t maxBytes_;
    std::vector<Pixel> canvas_; // the picture as the frames so far show it
    AnimationBytes file_;
    int lastTick_ = 0; // the tick from which the last frame is shown
};
