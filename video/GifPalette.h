#pragma once

#include "core/Pixel.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

// The 256 colours of a recording's GIF, made for the recording, and the entry each pixel takes.
//
// A recording is a picture of which a bleed and the cuts change a few pixels at a time. Every
// colour it shows counts: each pixel of the picture once, and each pixel a later frame changes
// once more. A recording of 256 colours or fewer keeps them all, and its GIF is exact. Beyond
// that, the colours that must stay exact (the bleed's, white) and those the changes paint most
// keep entries of their own, which their pixels take exactly; median cut of the rest finds the
// entries for the picture's other colours, which ordered dithering spreads without bands. Ordered
// dithering follows a pixel's place alone, so a pixel that did not change takes the entry it took
// before, and each GIF frame holds only what changed.
class GifPalette
{
public:
    static constexpr int kSize = 256;

    // The colours of a recording, counted for its palette. exact: colours that must keep an entry
    // of their own whatever the recording holds (the first 32 of them).
    class Census
    {
    public:
        explicit Census(std::span<const Pixel> exact);
        // Counts count pixels of the picture the recording starts with.
        void countPicture(const Pixel *pixels, std::size_t count);
        // Counts a pixel a frame changed to pixel.
        void countChange(Pixel pixel);

    private:
        friend class GifPalette;
        struct Cell
        {
            std::uint64_t count = 0;
            std::uint64_t red = 0;
            std::uint64_t green = 0;
            std::uint64_t blue = 0;
        };
        void countInCell(Pixel pixel);
        void noteDistinct(Pixel pixel);

        std::vector<Pixel> exact_;
        // Every colour's count and sums, by its top five bits of red, green and blue.
        std::vector<Cell> cells_;
        // The distinct colours seen, while there are no more than kSize of them.
        std::vector<Pixel> distinct_;
        bool manyColours_ = false;
        Pixel lastDistinct_ = 0;
        bool anyDistinct_ = false;
        // How often the changes painted each colour, for the first kMostChangeColours colours.
        std::unordered_map<Pixel, std::uint64_t> changes_;
        std::uint64_t changeCount_ = 0;
    };

    explicit GifPalette(const Census &census);

    // The entries, as 0xffRRGGBB; entries beyond what the recording needs repeat the last.
    const std::array<Pixel, kSize> &colours() const { return colours_; }
    // How many entries the pixels that have one of their own take exactly.
    int exactCount() const { return exactCount_; }

    // The entries of count pixels of row y from column x, into indices.
    void map(const Pixel *pixels, int x, int y, int count, std::uint8_t *indices);

private:
    std::uint8_t nearest(Pixel pixel);
    int exactIndexOf(Pixel pixel) const;

    std::array<Pixel, kSize> colours_{};
    int exactCount_ = 0;
    // The colours taken exactly, hashed.
    struct ExactSlot
    {
        Pixel colour = 0;
        int entry = -1;
    };
    std::vector<ExactSlot> exactSlots_;
    // The nearest entry to each colour of six bits a channel, found as it is first asked for.
    std::vector<std::uint16_t> nearest_;
};
