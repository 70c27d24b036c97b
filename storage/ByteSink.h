#pragma once

#include <cstdint>
#include <span>

// Where the writer puts a bitmap file's bytes, front to back.
class ByteSink
{
public:
    virtual ~ByteSink() = default;

    // Appends bytes; throws the write error when they cannot all be written.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;

protected:
    ByteSink() = default;
    ByteSink(const ByteSink &) = default;
    ByteSink &operator=(const ByteSink &) = default;
};
