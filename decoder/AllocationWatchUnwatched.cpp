// The decoders run in the program's own process (tests, the fuzz target) keep the C library's
// allocation functions, and know nothing of failed allocations beyond what the decoders say.

#include "decoder/AllocationWatch.h"

bool allocationFailed()
{
    return false;
}
