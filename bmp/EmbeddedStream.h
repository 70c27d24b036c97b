#pragma once

#include <cstdint>
#include <vector>

// A whole PNG or JPEG file that a bitmap carries instead of pixels (biCompression BI_PNG or
// BI_JPEG). The bitmap reader does not decode it: the caller hands it to a reader of its format.
struct EmbeddedStream
{
    enum class Format
    {
        Png,
        Jpeg,
    };
    Format format = Format::Png;
    std::vector<std::uint8_t> bytes;
};
