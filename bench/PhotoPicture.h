#pragma once

#include "picture/Picture.h"

// A picture that stands in for a photo: smooth gradients under fine noise, which compresses poorly
// without loss. The same size gives the same pixels every time.
Picture photoPicture(int width, int height);
