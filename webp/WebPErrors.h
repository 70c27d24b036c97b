#pragma once

#include "picture/PictureErrors.h"

// libwebp, or the writer's own checks, refused a frame for another reason than a lack of memory.
PictureError encodingError();
