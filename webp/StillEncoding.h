#pragma once

#include "core/Pixel.h"
#include "webp/ImageChunks.h"

#include <span>

// Pictures encoded by libwebp as the image of a frame. Both throw std::bad_alloc when memory runs
// out and encodingError() for any other failure. libwebp takes the pixels writable; it may clear
// the colour of transparent ones, and leaves every other pixel as it was.

// pixels, width x height of them row after row, without loss at libwebp's fastest effort, which
// predicts each pixel from its neighbours: for a frame in which much of its rectangle changed.
ImageChunks encodeLossless(std::span<Pixel> pixels, int width, int height);

// The first frame of a recording: without loss when that is small (a drawing, the blank picture),
// lossy at good quality when it would be large (a photo).
ImageChunks encodeFirstFrame(std::span<Pixel> picture, int width, int height);
