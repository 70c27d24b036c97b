#include "files/PictureImage.h"

#include "picture/AlphaOnWhite.h"
#include "picture/Picture.h"

QImage imageOfPicture(const Picture &picture)
{
    if (picture.isEmpty()) {
        return {};
    }
    // The picture holds 0xffRRGGBB words, top-down, rows without padding.
    const int width = picture.width();
    return QImage(reinterpret_cast<const uchar *>(picture.bits()), width, picture.height(),
                  qsizetype{width} * 4, QImage::Format_RGB32);
}

Picture pictureOfImage(const QImage &image)
{
    const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
    const auto width = static_cast<std::size_t>(converted.width());
    PixelVector pixels(width * static_cast<std::size_t>(converted.height()));
    for (int y = 0; y < converted.height(); ++y) {
        layOnWhite(converted.constScanLine(y), pixels.data() + static_cast<std::size_t>(y) * width,
                   width);
    }
    Picture picture;
    picture.setPixels(converted.width(), converted.height(), std::move(pixels));
    return picture;
}
