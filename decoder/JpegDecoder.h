#pragma once

#include "sandbox/DecodeRequest.h"

#include <cstdio>

class Delivery;

// Decodes a JPEG file with libjpeg(-turbo) directly, which lets the helper bound its work and see
// what Qt's reader hides: the colour profile (APP2, also when it is a CMYK or table-based one),
// the raw inks of a CMYK file, and the orientation (APP1), applied after the colours are
// converted. A progressive file may hold at most a hundred scans: a real encoder writes about ten,
// and one crafted to repeat its scans would otherwise make every one of them cost a pass over the
// whole picture. Throws DecodeFailure.
void decodeJpeg(std::FILE *file, const DecodeRequest &request, Delivery &delivery);
