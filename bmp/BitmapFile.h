#pragma once

#include "picture/PictureLimits.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Picture;

// A picture's bitmap file, read and written whole.

// Replaces the picture's size and pixels with those of a BMP file. On failure throws PictureError
// and leaves the picture as it was. A file of 0 bytes loads as an empty picture. A picture beyond
// the limits is refused before its pixels take any memory; by default it must fit, once, into the
// memory available now. An embedded colour profile is not used, and a bitmap that carries a PNG or
// JPEG stream is refused as invalid: neither can be dealt with here. Callers that can deal with
// them read the image with readBitmapFile() and take its pixels with Picture::setPixels().
void loadBitmapFile(Picture &picture, const std::string &fileName,
                    const PictureLimits &limits = PictureLimits::ofAvailableMemory(1));
// The same for a BMP file's bytes already in memory.
void loadBitmapBytes(Picture &picture, std::span<const std::uint8_t> bytes,
                     const PictureLimits &limits = PictureLimits::ofAvailableMemory(1));

// Writes the picture as a BMP file, replacing the file only once the new one is complete. Throws
// PictureError. An empty picture is written as a file of 0 bytes.
void saveBitmapFile(const Picture &picture, const std::string &fileName);
// The bytes saveBitmapFile() writes.
std::vector<std::uint8_t> bitmapBytes(const Picture &picture);
