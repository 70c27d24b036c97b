#include "picture/Picture.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

void Picture::setWidth(int width)
{
    resize(std::max(width, 0), height_);
}

void Picture::setHeight(int height)
{
    resize(width_, std::max(height, 0));
}

void Picture::resize(int width, int height)
{
    if (width == width_ && height == height_) {
        return;
    }
    const auto newWidth = static_cast<std::size_t>(width);
    const auto newHeight = static_cast<std::size_t>(height);
    const auto oldWidth = static_cast<std::size_t>(width_);
    const auto oldHeight = static_cast<std::size_t>(height_);
    const std::size_t newCount = newWidth * newHeight;
    const std::size_t keptWidth = std::min(oldWidth, newWidth);
    const std::size_t keptHeight = std::min(oldHeight, newHeight);

    // A window that is resized sends its size several times over, growing and shrinking by a
    // few pixels; while the pixels fit into the memory the picture already has, they are moved
    // where they belong instead of being copied into memory that the kernel has to hand out page
    // by page. Memory that a much smaller picture would leave unused is given back.
    if (newCount > pixels_.capacity() || newCount < pixels_.capacity() / 2) {
        PixelVector resized(newCount, kWhitePixel);
        for (std::size_t y = 0; y < keptHeight; ++y) {
            const auto source = pixels_.begin() + static_cast<std::ptrdiff_t>(y * oldWidth);
            std::copy(source, source + static_cast<std::ptrdiff_t>(keptWidth),
                      resized.begin() + static_cast<std::ptrdiff_t>(y * newWidth));
        }
        pixels_.swap(resized);
    } else {
        if (newCount > pixels_.size()) {
            pixels_.resize(newCount, kWhitePixel);
        }
        std::uint32_t *const pixels = pixels_.data();
        // Row y moves from y * width_ to y * newWidth: a wider row moves towards the end, so the
        // rows go from the bottom up; a narrower one towards the start, so from the top down.
        // Either way no row is overwritten before it has moved.
        const auto moveRow = [&](std::size_t y) {
            std::uint32_t *const row = pixels + y * newWidth;
            std::memmove(row, pixels + y * oldWidth, keptWidth * sizeof(std::uint32_t));
            std::fill(row + keptWidth, row + newWidth, kWhitePixel);
        };
        if (newWidth > oldWidth) {
            for (std::size_t y = keptHeight; y-- > 0;) {
                moveRow(y);
            }
        } else if (newWidth < oldWidth) {
            for (std::size_t y = 0; y < keptHeight; ++y) {
                moveRow(y);
            }
        }
        std::fill(pixels + keptHeight * newWidth, pixels + newCount, kWhitePixel);
        pixels_.resize(newCount);
    }
    width_ = width;
    height_ = height;
}

std::uint32_t Picture::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void Picture::setPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)] = pixelFromColor(color);
}

void Picture::setPixels(int width, int height, PixelVector pixels)
{
    assert(width >= 0 && height >= 0);
    assert(pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
}

void Picture::swap(Picture &other) noexcept
{
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    pixels_.swap(other.pixels_);
}
