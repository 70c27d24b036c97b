#pragma once

#include <string>

class Picture;

// Writes the picture as a binary PPM (Netpbm's P6), the plainest file of its pixels, for the
// developer tools that outside suites and tests compare pixels through. Throws PictureError.
void savePpm(const Picture &picture, const std::string &fileName);
