#pragma once

#include "bmp/Downsampler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

// Where the stream decoders (run-length data, fax codes) paint what they decode, row y counted
// from the top, from column x on, always inside the picture. pixels() takes pixels that differ;
// run() a run of one colour, which is most of what such streams hold, so that it need not be
// spelt out pixel by pixel.

// Paints into a whole picture's pixels, stored top-down.
class PicturePainter
{
public:
    PicturePainter(std::uint32_t *pixels, std::int64_t width) : pixels_(pixels), width_(width) {}

    void pixels(std::int64_t y, std::int64_t x, std::span<const std::uint32_t> run) const
    {
        std::copy(run.begin(), run.end(), at(y, x));
    }
    void run(std::int64_t y, std::int64_t x, std::size_t count, std::uint32_t pixel) const
    {
        std::fill_n(at(y, x), count, pixel);
    }

private:
    std::uint32_t *at(std::int64_t y, std::int64_t x) const
    {
        return pixels_ + static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(width_) +
               static_cast<std::uint64_t>(x);
    }

    std::uint32_t *pixels_;
    std::int64_t width_;
};

// Paints into a thumbnail.
class ThumbnailPainter
{
public:
    explicit ThumbnailPainter(Downsampler &thumbnail) : thumbnail_(thumbnail) {}

    void pixels(std::int64_t y, std::int64_t x, std::span<const std::uint32_t> run) const
    {
        thumbnail_.addPixels(y, x, run);
    }
    void run(std::int64_t y, std::int64_t x, std::size_t count, std::uint32_t pixel) const
    {
        thumbnail_.addRun(y, x, count, pixel);
    }

private:
    Downsampler &thumbnail_;
};

// Paints nothing: for the walk that only checks the stream.
class NoPainter
{
public:
    void pixels(std::int64_t, std::int64_t, std::span<const std::uint32_t>) const {}
    void run(std::int64_t, std::int64_t, std::size_t, std::uint32_t) const {}
};
