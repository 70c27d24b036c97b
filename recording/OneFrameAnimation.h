#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

// An animated WebP file of a single frame, shown for duration, made from a still WebP file of the
// same picture. libwebp's muxer turns every animation of one whole-canvas frame into a still
// picture, which has no duration; a recording in which nothing moved keeps its length this way.
// Throws encodingError() when still is not a well-formed WebP file.
std::vector<std::uint8_t> oneFrameAnimation(std::span<const std::uint8_t> still, int width,
                                            int height, std::chrono::milliseconds duration);
