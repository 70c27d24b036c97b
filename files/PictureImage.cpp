#include "files/PictureImage.h"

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
