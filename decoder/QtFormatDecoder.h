#pragma once

#include "sandbox/DecodeRequest.h"

#include <string>

class Delivery;

// Decodes a picture of the formats that Qt's image readers know (PNG, GIF, WebP, TIFF, ICO, TGA,
// the netpbm formats) from the helper's input, and makes it what the program shows: its colours
// converted to sRGB (an embedded profile through LittleCMS; a PNG's gamma and chromaticities as
// Qt converts them, except a gamma that only means sRGB), laid on white where it is transparent,
// at 8 bits a channel, and turned upright as its orientation tag says (a PNG's eXIf chunk too).
// The reader's size is only the header's word: the picture is offered again at the size it
// decodes to, which the program checks once more. Throws DecodeFailure.
void decodeWithQt(int fd, const DecodeRequest &request, Delivery &delivery);

// Loads the reader of the format, or of every format decodeWithQt() takes, before the helper
// confines itself: loading one later would need the files that confinement closes off. A helper
// started ahead of need loads them all while it waits for its request.
void preloadQtReaders(const std::string &format = {});
