#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What a PNG file's chunks say besides its pixels, read with bounds from the chunk list (W3C PNG,
// third edition, sections 5 and 11.3): the colour information that Qt's reader
// gives only in part, the Exif block, and the transparent colour of a 16-bit RGB picture, which
// Qt 6.4's reader gets wrong.
struct PngFacts
{
    // IHDR.
    int bitDepth = 0;
    int colourType = -1;
    // iCCP, inflated; empty when there is none or it cannot be inflated.
    std::vector<std::uint8_t> icc;
    // sRGB: the picture is sRGB, whatever gAMA and cHRM say.
    bool srgb = false;
    // gAMA, in units of 1/100000.
    std::optional<std::uint32_t> gamma;
    // cHRM: white point, red, green, blue, x then y of each, in units of 1/100000.
    std::optional<std::array<std::uint32_t, 8>> chromaticities;
    // eXIf: the Exif block's TIFF structure.
    std::vector<std::uint8_t> exif;
    // tRNS of an RGB picture: the one colour that is transparent, in the picture's bit depth.
    std::optional<std::array<std::uint16_t, 3>> transparentColour;
    // Where the tRNS chunk lies in the file, length and CRC included, for taking it out.
    std::uint64_t transparencyOffset = 0;
    std::uint64_t transparencyLength = 0;

    // Whether the file tags itself as sRGB by gAMA alone: 1/2.2 (45455), the value ImageMagick and
    // many tools write for sRGB, with no chromaticities or sRGB's own (ITU-R BT.709 primaries,
    // D65 white). Browsers show such a file as sRGB.
    bool gammaMeansSrgb() const;
    // Whether Qt's reader would garble the transparent colour: 16-bit RGB with tRNS.
    bool hasDeepTransparentColour() const;
};

// Reads the chunk list of the PNG file on fd (read with pread, from the start), which must begin
// with PNG's signature. A malformed list ends the reading where it goes wrong.
PngFacts readPngFacts(int fd);
