#pragma once

#include "picture/PixelAllocator.h"

#include <QImage>

class Picture;

// The picture's pixels as an image that shares them instead of copying: valid while the picture
// lives and keeps its size. An empty picture gives a null image.
QImage imageOfPicture(const Picture &picture);

// The pixels of an image of any format in the picture's layout: 0xffRRGGBB words, top-down, rows
// without padding, for Picture::setPixels(). Meant for opaque images, such as a screen's: any alpha
// is dropped. A null image gives no pixels.
PixelVector pixelsOfImage(const QImage &image);
