#pragma once

#include "core/PaintTarget.h"
#include "core/Pixel.h"
#include "picture/PixelAllocator.h"

#include <cstdint>

// The off-screen picture that holds the carved image. Pixels are 32 bits, 0xffRRGGBB, stored
// top-down with no row padding, so a window can show them as they are.
class Picture final : public PaintTarget
{
public:
    Picture() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // No pixels while either side is 0.
    bool isEmpty() const { return width_ == 0 || height_ == 0; }

    // Change one side. What the picture showed stays at the top-left; pixels it did not have
    // become white. A negative size counts as 0.
    void setWidth(int width);
    void setHeight(int height);

    // width() * height() pixels, row after row from the top; null when empty.
    const std::uint32_t *bits() const { return isEmpty() ? nullptr : pixels_.data(); }
    // The pixel at (x, y); 0 for a position outside the picture.
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, TColor color) override;

    // Replace size and pixels with width * height pixels that a decoder made (0xffRRGGBB,
    // top-down, no padding). A side of 0 gives an empty picture.
    void setPixels(int width, int height, PixelVector pixels);

    void swap(Picture &other) noexcept;

private:
    void resize(int width, int height);

    int width_ = 0;
    int height_ = 0;
    // Always width_ * height_ pixels, also while the picture is empty.
    PixelVector pixels_;
};
