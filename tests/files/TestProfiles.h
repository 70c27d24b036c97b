#pragma once

#include <QByteArray>

// ICC profiles made by LittleCMS for the tests, with colours that are easy to check.
namespace TestProfiles {

// Display P3: DCI-P3 primaries, D65 white, the sRGB curve; what phones embed in their photos.
QByteArray displayP3();
// sRGB with its red and green primaries exchanged: a picture's red is sRGB's green.
QByteArray redGreenSwapped();
// A CMYK printer's input profile in which every ink gives light of a colour, as if the inks were
// lights: full cyan is red, magenta green, yellow blue, and black darkens. A reader that ignores
// the profile shows full cyan as cyan.
QByteArray inksAsLights();

} // namespace TestProfiles
