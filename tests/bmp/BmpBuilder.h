#pragma once

#include "core/TColor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The fields of a BMP file as a test wants them, including combinations the program's writer
// never produces. buildBmp() lays them out as the Windows GDI and OS/2 documentation describe.
struct BmpLayout
{
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    // Negative for rows stored top-down.
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    // Written after a 40-byte header, inside headers of 52 bytes and more (as many as fit).
    std::vector<std::uint32_t> masks;
    // Three bytes an entry after a 12-byte header, four after any other.
    std::vector<TColor> palette;
    std::vector<std::uint8_t> pixelData;
    // bfOffBits; by default the pixel data follows the colour table.
    std::optional<std::uint32_t> pixelDataOffset;
    // biSizeImage; by default the size of the pixel data.
    std::optional<std::uint32_t> imageSize;
    // bV4CSType, and in a V5 header bV5ProfileData (counted from the start of the info header) and
    // bV5ProfileSize.
    std::uint32_t colorSpaceType = 0;
    std::uint32_t profileData = 0;
    std::uint32_t profileSize = 0;
    // Bytes written after the pixel data, such as a colour profile.
    std::vector<std::uint8_t> trailer;
};

// Compression values of biCompression.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;
inline constexpr std::uint32_t kBiJpeg = 4;
inline constexpr std::uint32_t kBiPng = 5;
inline constexpr std::uint32_t kBiAlphaBitfields = 6;

// Values of bV5CSType: a profile embedded in the file, or the name of a profile file.
inline constexpr std::uint32_t kProfileEmbedded = 0x4d424544; // 'MBED'
inline constexpr std::uint32_t kProfileLinked = 0x4c494e4b;   // 'LINK'

std::vector<std::uint8_t> buildBmp(const BmpLayout &layout);
// Where buildBmp() puts the trailer: its offset from the start of the file.
std::uint32_t trailerOffset(const BmpLayout &layout);
// The layout with change made to it.
BmpLayout changed(BmpLayout layout, const std::function<void(BmpLayout &)> &change);
// The layout with its rows stored from the top down (a negative height).
BmpLayout topDown(BmpLayout layout);

// A 1-bit OS/2 2.x bitmap compressed with Huffman 1D (compression 3) whose stream is bits, written
// as '0' and '1' (anything else, such as spaces between code words, is passed over) and packed
// from the most significant bit of each byte down, the last byte filled with 0.
BmpLayout huffmanLayout(int width, int height, const std::string &bits,
                        std::vector<TColor> palette);

enum class StoredOrder
{
    BottomUp,
    TopDown,
};

// Packs raw pixel values (indices, or 16-, 24- or 32-bit words), given row by row from the top,
// into stored rows: small indices from the high bits of each byte down, wider values
// little-endian, each row padded to 4 bytes.
std::vector<std::uint8_t> packRows(const std::vector<std::vector<std::uint32_t>> &rows,
                                   int bitsPerPixel, StoredOrder order);
