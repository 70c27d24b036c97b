#pragma once

#include <QImage>

class Picture;

// The picture's pixels as an image that shares them instead of copying: valid while the picture
// lives and keeps its size. An empty picture gives a null image.
QImage imageOfPicture(const Picture &picture);
