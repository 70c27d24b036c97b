#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

// The picture files people have, made by the tests at any size: every colour type of PNG, JPEG,
// GIF, WebP, TIFF, TGA, PPM and bitmaps with alpha. Their content is photo-like rather than flat:
// colours that change across the picture with a little noise, and an alpha that differs from each
// pixel to the next, which is what a vector path that mixes up its lanes gets wrong.
namespace OrdinaryFiles {

// The content every file of this size is made of, unpremultiplied: ARGB32.
QImage content(QSize size);

// A kind of file: its name in a test's row, and how it is made from content().
struct Kind
{
    const char *name;
    // The format Qt's reader is given for the same bytes, as an independent decoding.
    const char *qtFormat;
    // How far a channel may be from Qt's decoding: 0 for exact; a level for the rounding of
    // 16-bit channels or of laying alpha on white; a few for lossy formats, whose decoders may
    // round otherwise.
    int tolerance;
    QByteArray (*make)(const QImage &content);
};

// Every kind.
const std::vector<Kind> &kinds();

// The kind of this name; fails the test when there is none.
const Kind &kind(const char *name);

// Byte by byte writers of what no Qt writer makes.
//
// A PNG of colour type colourType (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA) and
// bitDepth 8 or 16 (ISO/IEC 15948). samples: row after row, a sample a byte at 8 bits, two
// big-endian bytes at 16. palette: the entries of colour type 3, their alpha going into tRNS.
QByteArray png(QSize size, int colourType, int bitDepth, const QByteArray &samples,
               const QList<QRgb> &palette = {});
// A GIF of an 8-bit indexed image (GIF89a), whose colour table's entry transparent (or none, -1)
// is transparent.
QByteArray gif(const QImage &indexed, int transparent);
// An uncompressed true-colour TGA of the image, 32 bits with alpha or 24 without, stored from the
// bottom up, with the footer of TGA 2.0.
QByteArray tga(const QImage &image, bool alpha);

} // namespace OrdinaryFiles
