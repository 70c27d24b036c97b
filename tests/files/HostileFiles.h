#pragma once

#include <QByteArray>
#include <QtGlobal>

// Picture files made to hurt a decoder, small as the ones found in the wild: headers that lie
// about the size, streams that make a decoder work far beyond the picture's size, formats the
// program turns away.
namespace HostileFiles {

// A complete PNG of width x height black pixels, 8-bit RGB, compressed to almost nothing.
QByteArray blackPng(quint32 width, quint32 height);

// A GIF whose logical screen is width x height and whose one image is a single pixel.
QByteArray gifWithScreen(quint16 width, quint16 height);

// A Windows icon whose one entry says 16 x 16 but holds this PNG.
QByteArray iconHolding(const QByteArray &png);

// An animated WebP whose canvas is width x height, with one frame of a single pixel.
QByteArray webpWithCanvas(quint32 width, quint32 height);

// An MNG that loops for ever over nothing, and an Apple icon file with very many entries: formats
// the program turns away.
QByteArray loopingMng();
QByteArray icnsWithEntries(int count);

} // namespace HostileFiles
