#include "video/RecordingVideo.h"

#include "core/BleedTick.h"
#include "video/GifPalette.h"
#include "video/GifWriter.h"
#include "video/Mp4Writer.h"
#include "webp/AnimationBytes.h"
#include "webp/AnimationFrames.h"

#include <algorithm>
#include <utility>

namespace {

// How many ticks the frame just read lasts: a recording's frames last whole ticks, one of another
// file at least one.
int ticksOf(const AnimationFrames &frames)
{
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
        1, (frames.duration() + kBleedTick / 2) / kBleedTick));
}

} // namespace

std::optional<std::vector<std::uint8_t>>
recordingAsMp4(const AnimationBytes &recording, const std::function<bool(double done)> &goOn)
{
    AnimationFrames frames(recording);
    Mp4Writer video(frames.width(), frames.height());
    // The last step is finishing the file.
    const double steps = frames.count() + 1.0;
    int done = 0;
    while (frames.next()) {
        video.add(frames.canvas().data(), ticksOf(frames));
        if (!goOn(++done / steps)) {
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> file = video.finish();
    goOn(1.0);
    return file;
}

std::optional<std::vector<std::uint8_t>>
recordingAsGif(const AnimationBytes &recording, std::span<const Pixel> exact,
               const std::function<bool(double done)> &goOn)
{
    std::optional<AnimationFrames> counted(std::in_place, recording);
    const int width = counted->width();
    const int height = counted->height();
    // Each frame is read twice, and the last step is finishing the file.
    const double steps = 2.0 * counted->count() + 1.0;
    int done = 0;

    // The colours: the first frame's, all of it, then those each frame set.
    GifPalette::Census census(exact);
    bool first = true;
    while (counted->next()) {
        const std::vector<Pixel> &canvas = counted->canvas();
        if (first) {
            census.countPicture(canvas.data(), canvas.size());
            first = false;
        } else {
            const PixelRect &laid = counted->laid();
            for (int y = laid.y; y < laid.y + laid.height; ++y) {
                for (int x = laid.x; x < laid.x + laid.width; ++x) {
                    if (counted->set(x, y)) {
                        census.countChange(canvas[offsetOf(x, y, width)]);
                    }
                }
            }
        }
        if (!goOn(++done / steps)) {
            return std::nullopt;
        }
    }
    // Its canvas goes before the frames are read again.
    counted.reset();
    GifPalette palette(census);

    // The frames, of which only what each one laid is mapped again.
    AnimationFrames frames(recording);
    GifWriter gif(width, height, palette.colours());
    first = true;
    while (frames.next()) {
        const PixelRect laid = first ? PixelRect{0, 0, width, height} : frames.laid();
        first = false;
        std::uint8_t *picture = gif.picture();
        const auto rowBytes = static_cast<std::size_t>(gif.rowBytes());
        for (int y = laid.y; y < laid.y + laid.height; ++y) {
            palette.map(frames.canvas().data() + offsetOf(laid.x, y, width), laid.x, y, laid.width,
                        picture + static_cast<std::size_t>(y) * rowBytes +
                            static_cast<std::size_t>(laid.x));
        }
        gif.add(ticksOf(frames));
        if (!goOn(++done / steps)) {
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> file = gif.finish();
    goOn(1.0);
    return file;
}
