#pragma once

#include "picture/PictureErrors.h"

// FFmpeg's libraries refused to make a video or an animation of a recording, for another reason
// than a lack of memory.
PictureError videoError();
