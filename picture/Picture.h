#pragma once

#include "core/PaintTarget.h"
#include "core/Pixel.h"
#include "picture/PictureLimits.h"
#include "picture/PixelAllocator.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct BmpImage;

// A failed load or save. what() is the message the user sees, in UTF-8.
class PictureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // A failure of a call of the system, which said why with systemError (an errno value).
    PictureError(const std::string &message, int systemError)
        : std::runtime_error(message), systemError_(systemError)
    {}

    // Why the system refused, as an errno value; 0 when no call of the system failed, or it did
    // not say.
    int systemError() const { return systemError_; }

private:
    int systemError_ = 0;
};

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

    // Replace size and pixels with those of a BMP file. On failure throws PictureError and leaves
    // the picture as it was. A file of 0 bytes loads as an empty picture. A picture beyond the
    // limits is refused before its pixels take any memory; by default it must fit, once, into the
    // memory available now. An embedded colour profile is not used, and a bitmap that carries a
    // PNG or JPEG stream is refused as invalid: neither can be dealt with here. Callers that can
    // deal with them read the image with readBitmapFile() and take its pixels with setPixels().
    void loadFromFile(const std::string &fileName,
                      const PictureLimits &limits = PictureLimits::ofAvailableMemory(1));
    // The same for a BMP file's bytes already in memory.
    void loadFromBytes(std::span<const std::uint8_t> bytes,
                       const PictureLimits &limits = PictureLimits::ofAvailableMemory(1));

    // Replace size and pixels with width * height pixels that another decoder made (0xffRRGGBB,
    // top-down, no padding). A side of 0 gives an empty picture.
    void setPixels(int width, int height, PixelVector pixels);
    // The same for a decoded bitmap's pixels, which the image gives up. It must have pixels of its
    // own, not an embedded stream.
    void setPixels(BmpImage &&image);

    // Write the picture as a BMP file, replacing the file only once the new one is complete.
    // Throws PictureError. An empty picture is written as a file of 0 bytes.
    void saveToFile(const std::string &fileName) const;
    // The bytes saveToFile() writes.
    std::vector<std::uint8_t> saveToBytes() const;

    void swap(Picture &other) noexcept;

private:
    void resize(int width, int height);
    // Takes a whole decoded image; only a complete picture replaces this one.
    void load(BmpImage &&image);

    int width_ = 0;
    int height_ = 0;
    // Always width_ * height_ pixels, also while the picture is empty.
    PixelVector pixels_;
};
