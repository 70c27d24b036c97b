#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the program asks a decoding helper for, passed on its command line:
//   vrell-decode FORMAT picture|preview SIDE MAX_SIDE MEMORY_BYTES
// FORMAT is the format the program found in the file's first bytes ("jpeg", "png", "gif",
// "webp", "tiff", "ico", "tga", "ppm"); SIDE the side a preview's thumbnail fits into; MAX_SIDE
// the longest side the program accepts; MEMORY_BYTES what the decoding may take in all.
struct DecodeRequest
{
    enum class Purpose
    {
        Picture,
        Preview,
    };

    std::string format;
    Purpose purpose = Purpose::Picture;
    int side = 0;
    std::int64_t maxSide = 0;
    std::uint64_t memoryBytes = 0;

    // The command line's arguments after the program's name, for HelperProcess.
    std::vector<std::string> arguments() const;
    // Nothing for arguments that are not such a request.
    static std::optional<DecodeRequest> parse(int argc, const char *const *argv);
};
