#pragma once

#include <cstdint>
#include <span>

// The size a preview's thumbnail gets, or none when the picture is too large to be decoded for a
// preview at all: then the preview shows its size only.
struct ThumbnailPlan
{
    // Formats that decode only whole: about the most that decodes in a blink and in the few tens
    // of MiB a preview may take (an 8-Mpixel PNG, a screenshot of a 4K screen).
    static constexpr std::int64_t kWholeDecodePixels = std::int64_t{8} * 1024 * 1024;
    // JPEG decodes at an eighth of the size for a small thumbnail, which saves most of the work
    // and memory but not the reading of the whole stream.
    static constexpr std::int64_t kScaledDecodePixels = std::int64_t{128} * 1024 * 1024;

    int width = 0;
    int height = 0;

    // A plan for the picture itself, unshrunk.
    static ThumbnailPlan whole(int width, int height) { return {width, height}; }
};

// Fits width x height into side x side keeping the aspect ratio, a sliver keeping at least one
// pixel across; no thumbnail for more than maxPixels.
ThumbnailPlan planThumbnail(int width, int height, int side, std::int64_t maxPixels);

// Shrinks width x height pixels (0xffRRGGBB) smoothly into out, which holds outWidth x outHeight.
void shrinkInto(const std::uint32_t *pixels, int width, int height, std::span<std::uint32_t> out,
                int outWidth, int outHeight);
