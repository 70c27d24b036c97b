/*
 * Converts between the program's Picture and Qt's QImage, in one direction by wrapping the same
 * memory, in the other by building a new opaque pixel buffer.
 */
#include "files/PictureImage.h"

#include "core/Pixel.h"
#include "core/AlphaOnWhite.h"
#include "picture/Picture.h"

#include <algorithm>
#include <cstddef>

QImage imageOfPicture(const Picture &picture)
{
    if (picture.isEmpty()) {
        return {};
    }
    // The picture holds 0xffRRGGBB words, top-down, rows without padding.
    const int width = picture.width();
    // The stride is given because the rows follow each other directly: a picture 3 pixels wide has
    // rows of 12 bytes. This constructor takes const data, so Qt copies it before any write
    // through the image.
    return QImage(reinterpret_cast<const uchar *>(picture.bits()), width, picture.height(),
                  qsizetype{width} * 4, QImage::Format_RGB32);
}

Picture pictureOfImage(const QImage &image)
{
    // An image without alpha (a screen's) is taken as it is, whatever its spare byte holds.
    const bool opaque = !image.hasAlphaChannel();
    // Both targets have 32 bits per pixel, so the loop handles only two layouts.
    const QImage converted =
        image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    const auto width = static_cast<std::size_t>(converted.width());
    PixelVector pixels(width * static_cast<std::size_t>(converted.height()));
    for (int y = 0; y < converted.height(); ++y) {
        Pixel *out = pixels.data() + static_cast<std::size_t>(y) * width;
        if (opaque) {
            const auto *row = reinterpret_cast<const Pixel *>(converted.constScanLine(y));
            std::transform(row, row + width, out, [](Pixel pixel) { return pixel | kOpaquePixel; });
        } else {
            layOnWhite(converted.constScanLine(y), out, width);
        }
    }
    Picture picture;
    picture.setPixels(converted.width(), converted.height(), std::move(pixels));
    return picture;
}
