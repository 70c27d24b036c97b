#pragma once

#include "picture/Picture.h"

#include <QImage>

// The picture's pixels as an image that shares them instead of copying: valid while the picture
// lives and keeps its size. An empty picture gives a null image.
QImage imageOfPicture(const Picture &picture);

// A picture with the image's pixels, laid on white where the image is transparent; an image
// without an alpha channel is opaque whatever its spare byte holds.
Picture pictureOfImage(const QImage &image);
