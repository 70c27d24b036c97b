#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Shrinks a picture to a thumbnail while its pixels are decoded, so that the picture itself is
// never held: the thumbnail's pixel (tx, ty) is the average of the box of picture pixels from
// column tx * width / thumbnailWidth up to the next such column, and likewise for rows. Every
// picture pixel falls in exactly one box, so pixels may come in any order: bottom-up rows, or the
// scattered runs of run-length data. Only a sum per box is kept. A pixel that never comes counts
// as the background colour, at no cost, so a decoder may pass over stretches of a picture that
// hold nothing without visiting them.
class Downsampler
{
public:
    // Pixels are 0xffRRGGBB. The thumbnail of a width x height picture (both at least 1) fits
    // into side x side, keeping the picture's aspect ratio; a picture that fits already keeps its
    // size.
    Downsampler(std::int64_t width, std::int64_t height, int side, std::uint32_t background);

    // The thumbnail's size.
    int width() const { return width_; }
    int height() const { return height_; }

    // Adds pixels of row y, counted from the top, from column x on; they lie inside the picture.
    void addPixels(std::int64_t y, std::int64_t x, std::span<const std::uint32_t> pixels);
    // Adds count pixels of one colour the same way, at the cost of the boxes they fall into.
    void addRun(std::int64_t y, std::int64_t x, std::size_t count, std::uint32_t pixel);

    // The thumbnail's pixels, row after row from the top.
    std::vector<std::uint32_t> pixels() const;

private:
    struct Box
    {
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
        std::uint64_t count = 0;
    };

    // Calls add(box, first, count) for each box that count pixels of row y from column x on fall
    // into, with the index of the first of them and how many.
    template <typename Add>
    void forEachBox(std::int64_t y, std::int64_t x, std::size_t count, Add add);

    // The first picture column of thumbnail column tx, and the thumbnail column of picture
    // column x; the same for rows.
    std::int64_t firstColumn(std::int64_t tx) const;
    std::int64_t columnOf(std::int64_t x);
    std::int64_t firstRow(std::int64_t ty) const;
    std::int64_t rowOf(std::int64_t y);

    std::int64_t pictureWidth_;
    std::int64_t pictureHeight_;
    int width_;
    int height_;
    std::uint32_t background_;
    std::vector<Box> boxes_;
    // The first picture column of every box column, and one past the last.
    std::vector<std::int64_t> columnStarts_;
    // The box row and column of the last call: run-length data comes in runs along a row, each
    // often in the box of the one before, which then needs no division to find.
    std::int64_t lastRow_ = 0;
    std::int64_t lastY_ = 0;
    std::int64_t lastColumn_ = 0;
};
