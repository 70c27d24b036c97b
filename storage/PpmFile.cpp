/*
 * Turns a picture into header and pixel bytes and passes them row by row to a ReplacingFile, whose
 * commit() completes the save.
 */
#include "storage/PpmFile.h"

#include "picture/Picture.h"
#include "storage/ReplacingFile.h"

#include <cstdint>
#include <vector>

// Netpbm's P6 (ppm(5)): a text header, then red, green and blue bytes for each pixel, rows from the
// top.
void savePpm(const Picture &picture, const std::string &fileName)
{
    const std::string header = "P6\n" + std::to_string(picture.width()) + " " +
                               std::to_string(picture.height()) + "\n255\n";
    // ReplacingFile needs the exact total up front: a 2 by 2 picture has an 11-byte header and 12
    // pixel bytes, 23 in all. The factors are widened first so that the product is not computed in
    // int.
    const std::uint64_t size = header.size() + static_cast<std::uint64_t>(picture.width()) *
                                                   static_cast<std::uint64_t>(picture.height()) * 3;
    ReplacingFile file(fileName, size);
    file.write({reinterpret_cast<const std::uint8_t *>(header.data()), header.size()});
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t pixel = picture.pixel(x, y);
            const auto at = static_cast<std::size_t>(x) * 3;
            row[at] = pixelRed(pixel);
            row[at + 1] = pixelGreen(pixel);
            row[at + 2] = pixelBlue(pixel);
        }
        file.write(row);
    }
    file.commit();
}
