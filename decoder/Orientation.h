#pragma once

#include <cstdint>
#include <span>

// How a photo is to be turned upright: the eight values of the Exif Orientation tag (0x0112),
// 1 being upright already. Photos from phones and cameras are stored as the sensor saw them and
// carry the tag instead of being turned.
enum class Orientation : std::uint8_t
{
    Upright = 1,
    MirroredLeftRight = 2,
    UpsideDown = 3,
    MirroredTopBottom = 4,
    Transposed = 5,  // mirrored along the diagonal from the top left
    TurnedLeft = 6,  // stored turned left: turned right to stand upright
    Transverse = 7,  // mirrored along the other diagonal
    TurnedRight = 8, // stored turned right: turned left to stand upright
};

// The orientation that an Exif block gives: the TIFF structure that follows "Exif\0\0" in a JPEG's
// APP1 segment, or a PNG's eXIf chunk (which holds the TIFF structure alone). Upright when the
// block has no valid tag; the block is read with bounds and may say anything.
Orientation exifOrientation(std::span<const std::uint8_t> tiff);

// Whether the orientation swaps width and height.
bool turnsSideways(Orientation orientation);

// Writes the stored width x height pixels turned upright into upright, which holds as many
// pixels, its rows as wide as the upright picture.
void turnUpright(const std::uint32_t *stored, int width, int height, Orientation orientation,
                 std::uint32_t *upright);
