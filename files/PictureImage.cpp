#include "files/PictureImage.h"

#include "picture/Picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

PixelVector pixelsOfImage(const QImage &image)
{
    if (image.isNull()) {
        return {};
    }
    // Qt's RGB32 is the picture's own layout; any other format is converted to it first, and an
    // RGB32 image is used as it is.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::size_t>(rgb.width());
    PixelVector pixels(width * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(rgb.constScanLine(y));
        std::copy(row, row + width,
                  pixels.begin() +
                      static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(y)));
    }
    return pixels;
}
