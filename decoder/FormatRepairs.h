#pragma once

#include "decoder/PngFacts.h"

#include <QByteArray>

class QIODevice;
class QImage;

// Files that Qt 6.4's readers get wrong, and how the helper mends them: the bytes a reader is
// given instead of the file, and what is done to the image it reads from them.

// The bytes Qt's reader of format reads instead of the file, or nothing where the file needs no
// mending: a 16-bit RGB PNG without its tRNS chunk, whose transparent colour Qt garbles; a TGA of
// the first version with the second version's footer, without which Qt does not take it. Throws
// DecodeFailure for a file that is not what png says of it.
QByteArray mendedBytes(QIODevice &file, const QByteArray &format, const PngFacts &png);

// Mends the image read from the mended bytes: the pixels of a 16-bit RGB PNG's transparent colour
// become transparent. Throws DecodeFailure when there is no memory for it.
void mendImage(QImage &image, const PngFacts &png);
