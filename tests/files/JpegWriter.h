#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// JPEG files written by libjpeg for the tests, with what Qt's writer cannot make: progressive
// scans, CMYK inks, an embedded colour profile, an Exif orientation.
namespace JpegWriter {

enum class Inks
{
    Rgb,
    Grey,
    // CMYK with Adobe's marker and inverted values, as Photoshop writes it.
    AdobeCmyk,
};

struct Options
{
    Inks inks = Inks::Rgb;
    bool progressive = false;
    int quality = 95;
    // An ICC profile to embed (APP2), or none.
    QByteArray icc;
    // The Exif orientation (APP1), 1 to 8, or 0 for no Exif block.
    int orientation = 0;
};

// width x height samples, row after row: 3 a pixel (red, green, blue), 1 (grey) or 4 (cyan,
// magenta, yellow, black, 0 meaning no ink; the writer inverts them for Adobe's marker).
QByteArray write(int width, int height, const std::vector<std::uint8_t> &samples,
                 const Options &options);

// The same picture with one of its AC scans repeated count more times before the end: a file that
// makes a decoder pass over the whole picture again for every repetition.
QByteArray withRepeatedScan(const QByteArray &progressive, int count);

} // namespace JpegWriter
