/*
 * Combines the usable memory, copy count and window side into one PictureLimits.
 */
#include "files/ProgramLimits.h"

PictureLimits programPictureLimits(std::uint64_t available)
{
    PictureLimits limits;
    limits.memoryBytes = PictureLimits::usableMemory(available);
    limits.copies = kPictureCopies;
    limits.maxSide = kLargestWindowSide;
    return limits;
}
