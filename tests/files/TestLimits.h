#pragma once

#include "picture/PictureLimits.h"

#include <cstdint>

// The program's limits (two copies of the picture, the longest side a window can show) with this
// much memory, whatever the machine has.
inline PictureLimits programLimitsWith(std::uint64_t memoryBytes)
{
    PictureLimits limits;
    limits.memoryBytes = memoryBytes;
    limits.copies = 2;
    limits.maxSide = 32767;
    return limits;
}
