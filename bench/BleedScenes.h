#pragma once

#include "engine/CutEngine.h"
#include "picture/Picture.h"

#include <cstdint>

// The bleeding the recording benchmarks record: a picture, cuts made before the first tick, and
// ten seconds of ticks.
inline constexpr int kTicks = 100;
inline constexpr std::uint64_t kSeed = 1;

enum class Scene
{
    // A 3840 x 2160 desktop with a photo for wallpaper, cut across in a cross over the whole
    // screen.
    Desktop4K,
    // A 1920 x 1080 photo (smooth gradients under fine noise) with four long cuts.
    Photo,
    // The blank 400 x 300 picture of the program's start, with ten cuts across it.
    BlankStart,
};

Picture makePicture(Scene scene);
// About 4000 cut pixels in all, every one a slot that drips, at the largest bleed volume so that
// nearly all of them still drip at the end of the ten seconds. The cross over the desktop traces
// 6000 pixels, of which the store keeps the last 4096.
void cut(CutEngine &engine, Scene scene);
