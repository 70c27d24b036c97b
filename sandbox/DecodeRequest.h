#pragma once

#include "sandbox/HelperMessage.h"

#include <cstdint>
#include <optional>
#include <string>

// What the program asks a decoding helper for, sent as its first message (HelperMessage::Request)
// together with the file to read.
struct DecodeRequest
{
    enum class Purpose : std::uint32_t
    {
        Picture = 1,
        Preview = 2,
    };

    // The format the program found in the file's first bytes ("jpeg", "png", "gif", "webp",
    // "tiff", "ico", "tga", "ppm"), or "icc" for pixels to convert through a colour profile: the
    // file then holds the profile followed by the pixels.
    std::string format;
    Purpose purpose = Purpose::Picture;
    // The side a preview's thumbnail fits into.
    int side = 0;
    // The longest side the program accepts.
    std::int64_t maxSide = 0;
    // What the decoding may take in all.
    std::uint64_t memoryBytes = 0;
    // For "icc": the size of the pixels that follow the profile in the file, 0xffRRGGBB,
    // top-down, without padding.
    std::int32_t width = 0;
    std::int32_t height = 0;

    HelperMessage message() const;
    // Nothing for a message that is not such a request.
    static std::optional<DecodeRequest> fromMessage(const HelperMessage &message);
};
