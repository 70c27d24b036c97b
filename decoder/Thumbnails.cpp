/*
 * Plans a preview's size, then scales the decoded picture to it in the caller's buffer.
 */
#include "decoder/Thumbnails.h"

#include <QImage>
#include <QSize>
#include <cstring>

ThumbnailPlan planThumbnail(int width, int height, int side, std::int64_t maxPixels)
{
    // The 64-bit product cannot overflow as an int one could; the empty plan, 0 x 0, means no
    // thumbnail.
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > maxPixels) {
        return {};
    }
    if (width <= side && height <= side) {
        return {width, height};
    }
    // 10000 x 10 into side 256 scales to 256 x 0, which expandedTo() raises to 256 x 1.
    const QSize fitted =
        QSize(width, height).scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
    return {fitted.width(), fitted.height()};
}

void shrinkInto(const std::uint32_t *pixels, int width, int height, std::span<std::uint32_t> out,
                int outWidth, int outHeight)
{
    // Borrows the caller's pixels without copying them.
    const QImage whole(reinterpret_cast<const uchar *>(pixels), width, height, qsizetype{width} * 4,
                       QImage::Format_RGB32);
    const QImage shrunk =
        width == outWidth && height == outHeight
            ? whole
            : whole.scaled(outWidth, outHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto rowBytes = static_cast<std::size_t>(outWidth) * 4;
    for (int y = 0; y < outHeight; ++y) {
        std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth),
                    shrunk.constScanLine(y), rowBytes);
    }
}
