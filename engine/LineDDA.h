#pragma once

#include <cstdint>
#include <cstdlib>

// Calls callback(x, y) for each pixel of the digital straight line from (startX, startY) towards
// (endX, endY), in order from the start: the start point is included, the end point is not. Each
// call advances one pixel along the longer axis, so there are max(|dx|, |dy|) calls and none when
// the two points are equal. The pixels are Bresenham's: the ones nearest the ideal line, a tie
// staying on the start's side.
//
// A template rather than a function pointer, so that the per-pixel call inlines and a traced line
// costs no allocation.
template <typename Callback>
void LineDDA(int startX, int startY, int endX, int endY, Callback &&callback)
{
    // 64-bit arithmetic: the differences of two 32-bit coordinates, doubled, need it.
    const std::int64_t dx = std::int64_t{endX} - startX;
    const std::int64_t dy = std::int64_t{endY} - startY;
    const std::int64_t stepX = dx < 0 ? -1 : 1;
    const std::int64_t stepY = dy < 0 ? -1 : 1;
    const std::int64_t major = std::llabs(dx) >= std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t minor = std::llabs(dx) >= std::llabs(dy) ? std::llabs(dy) : std::llabs(dx);
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);

    std::int64_t x = startX;
    std::int64_t y = startY;
    // error is 2 * major times how far the ideal line, one step further along the major axis, lies
    // beyond the midpoint between the current minor coordinate and the next one.
    std::int64_t error = 2 * minor - major;
    for (std::int64_t i = 0; i < major; ++i) {
        callback(static_cast<int>(x), static_cast<int>(y));
        if (error > 0) {
            if (xMajor) {
                y += stepY;
            } else {
                x += stepX;
            }
            error -= 2 * major;
        }
        error += 2 * minor;
        if (xMajor) {
            x += stepX;
        } else {
            y += stepY;
        }
    }
}
