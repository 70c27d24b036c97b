/*
 * Computes each pixel from its coordinates plus one running generator's next step, so loop order
 * shapes the noise.
 */
#include "PhotoPicture.h"

#include <cstdint>

Picture photoPicture(int width, int height)
{
    Picture picture;
    picture.setHeight(height);
    picture.setWidth(width);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top three bits give 0 to 7.
            const auto jitter = static_cast<int>(noise >> 29);
            // At 4096 x 4096 the third channel peaks at 8190 / 33 + 7 = 255; larger pictures can
            // wrap.
            picture.setPixel(x, y,
                             colorFromRgb(static_cast<std::uint8_t>(x / 17 + jitter),
                                          static_cast<std::uint8_t>(y / 17 + jitter),
                                          static_cast<std::uint8_t>((x + y) / 33 + jitter)));
        }
    }
    return picture;
}
