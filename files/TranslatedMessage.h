#pragma once

#include <QString>

class PictureError;

// A failure's message in the language the program speaks: each part of it translated, then filled
// in with the file names and numbers it names. Where no translation is installed, it is what()
// word for word.
QString translatedMessage(const PictureError &error);
