/*
 * A level may run only when it is at or below both what the processor reports and one program-wide
 * ceiling, so the enumerators must stay in order, narrowest first.
 */
#include "core/VectorLevel.h"

#include <atomic>

namespace {

std::atomic<VectorLevel> g_highest{VectorLevel::Avx2};

} // namespace

VectorLevel processorVectorLevel()
{
#if defined(__x86_64__) || defined(__i386__)
    static const VectorLevel level = __builtin_cpu_supports("avx2")    ? VectorLevel::Avx2
                                     : __builtin_cpu_supports("ssse3") ? VectorLevel::Ssse3
                                     : __builtin_cpu_supports("sse2")  ? VectorLevel::Sse2
                                                                       : VectorLevel::Scalar;
    return level;
#else
    return VectorLevel::Scalar;
#endif
}

bool vectorLevelAllowed(VectorLevel level)
{
    // Relaxed order is enough, as the ceiling is a lone value that publishes no other data.
    return level <= processorVectorLevel() && level <= g_highest.load(std::memory_order_relaxed);
}

void limitVectorLevel(VectorLevel highest)
{
    g_highest.store(highest, std::memory_order_relaxed);
}
