#pragma once

#include <cstdint>
#include <string>

class ByteSink;

// Writes pixels (0xffRRGGBB, top-down, no padding) as the BMP file every common reader opens:
// 24 bits per pixel, BI_RGB, a 40-byte BITMAPINFOHEADER, rows bottom-up. Such a file holds
// every colour of the picture exactly.
class BmpWriter
{
public:
    // The size of the file write() produces. Throws the write error when the format's 32-bit
    // size fields cannot describe it.
    static std::uint64_t fileSize(int width, int height);

    // An empty picture (a side of 0) is written as no bytes at all: a BMP header cannot describe
    // it, and a file of 0 bytes loads again as an empty picture.
    static void write(int width, int height, const std::uint32_t *pixels, ByteSink &sink);
    // write() into the file of that name, which takes the new content only once it is complete.
    // A picture too large for the format fails with the write error before the file is touched.
    static void writeFile(const std::string &fileName, int width, int height,
                          const std::uint32_t *pixels);
};
