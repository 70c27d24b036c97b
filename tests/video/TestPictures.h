#pragma once

#include "core/Pixel.h"

#include <vector>

// A photo-like picture: colours that change across it, with a little noise.
std::vector<Pixel> photoLike(int width, int height);

// A photo of smooth gradients over the whole range of red and green, with noise in blue: many
// thousands of colours, where a fixed palette shows bands.
std::vector<Pixel> smoothPhoto(int width, int height);

// A drawing of flat areas in a few dozen colours, as a desktop or a diagram has.
std::vector<Pixel> flatDrawing(int width, int height);
