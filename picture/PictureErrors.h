#pragma once

#include "picture/Picture.h"

#include <string>

// The failures a load or a save reports, each with the exact text the user sees. File names are
// inserted as they were given.
PictureError cannotOpenError(const std::string &fileName);
PictureError invalidBitmapError();
PictureError readError();
PictureError cannotCreateError(const std::string &fileName);
PictureError writeError();
// A picture file that a reader of its format recognised but could not decode.
PictureError cannotReadImageError(const std::string &fileName);
// The operating system's own message for ENOMEM, in the current locale.
PictureError outOfMemoryError();
