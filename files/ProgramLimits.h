#pragma once

#include "picture/PictureLimits.h"

#include <cstdint>

// Full-size copies of a picture's pixels that the program holds while it shows the picture: the
// picture itself, and Qt's backing store of the main window, which keeps a pixel for every pixel
// of the client area, the size of the picture once it is open.
inline constexpr std::uint64_t kPictureCopies = 2;

// The longest side of a window that the window system can show. X11 gives positions inside a
// window as 16-bit signed numbers, so nothing beyond 32767 pixels of a side can be drawn.
inline constexpr std::int64_t kLargestWindowSide = 32767;

// The limits of a picture that Open, a dropped file and the open dialog's preview accept, with
// available bytes of memory.
PictureLimits programPictureLimits(std::uint64_t available = availableMemory());
