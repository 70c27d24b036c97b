#pragma once

#include "core/Pixel.h"
#include "core/PixelRect.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class AnimationBytes;

// The frames of an animation that AnimationBytes holds, one after the other, as a player shows
// them: the whole canvas once each frame is laid on it, and for how long it is shown. Each frame's
// image is decoded by libwebp; only the canvas and the frame being laid are held, whatever the
// animation's length.
//
// It reads what AnimationBytes writes: frames that replace their rectangle or are blended onto
// it, none disposed of.
class AnimationFrames
{
public:
    // The file must stay as it is while its frames are read. Throws PictureError (encodingError())
    // for a file that is no such animation.
    explicit AnimationFrames(const AnimationBytes &file);

    int width() const { return width_; }
    int height() const { return height_; }
    // How many frames the file holds.
    int count() const { return count_; }

    // Lays the next frame on the canvas; false after the last one. Throws PictureError:
    // encodingError() for a frame libwebp cannot decode, outOfMemoryError() when memory runs out.
    bool next();
    // The canvas, width x height pixels row after row from the top, as the last frame left it.
    const std::vector<Pixel> &canvas() const { return canvas_; }
    // How long the last frame is shown.
    std::chrono::milliseconds duration() const { return duration_; }
    // Where the last frame was laid on the canvas.
    const PixelRect &laid() const { return laid_; }
    // Whether the last frame set the canvas's pixel (x, y), which lies in laid(): a frame that is
    // blended leaves the canvas as it was where its pixels are fully transparent.
    bool set(int x, int y) const
    {
        return !blended_ ||
               image_.get()[offsetOf(x - laid_.x, y - laid_.y, laid_.width)] >> 24 != 0;
    }

private:
    const AnimationBytes &file_;
    int width_ = 0;
    int height_ = 0;
    int count_ = 0;
    std::uint64_t next_ = 0; // where the next chunk starts
    std::vector<Pixel> canvas_;
    std::chrono::milliseconds duration_{0};
    // The last frame: where it was laid, its pixels as libwebp decoded them, and whether it was
    // blended.
    PixelRect laid_;
    std::unique_ptr<Pixel, void (*)(void *)> image_{nullptr, nullptr};
    bool blended_ = false;
};
