#pragma once

#include <cstdint>

// What a helper does to itself before it reads a byte of its input: it cannot be trusted after,
// since the decoders it runs are not the program's own.

// The descriptor HelperProcess gives the helper: its socket to the program.
inline constexpr int kHelperSocket = 4;

// The helper ends when the program that started it does.
void endWithProgram();

// Limits of the helper's resources: its whole address space (a decoder that asks for more gets
// nothing, and fails as it does without memory), its CPU time (the kernel ends it beyond), and no
// core file. Returns false when a limit cannot be set.
bool limitHelperResources(std::uint64_t addressSpaceBytes, unsigned cpuSeconds);

// The address space the helper takes now, read before it confines itself (from /proc).
std::uint64_t helperAddressSpace();

// /proc/self/status, opened before the helper confines itself, for helperFigures(); -1 where there
// is no /proc.
int openHelperStatus();

// What the helper tells the program of itself when it is done or gives up.
struct HelperFigures
{
    // The most memory it has held at once (VmHWM). ru_maxrss would not do, since it counts the
    // memory of the process that started the helper, before the helper's program replaced it.
    std::uint64_t peakMemoryBytes = 0;
    // Its threads, itself included: those of Qt's thread pools stay half a minute after their
    // work, so that at the end of a decoding this counts every one that worked on it.
    std::uint32_t threads = 0;
};
// The figures, read from the status opened before; zero where there is none.
HelperFigures helperFigures(int status);

// Sets the soft address-space limit, once the helper knows what its picture needs: a decoder whose
// header claimed a small picture fails at once when it asks for a large one. It may be raised
// again, but never beyond the hard limit that limitHelperResources() set.
bool setHelperAddressSpace(std::uint64_t addressSpaceBytes);

// Confines the helper for good: no new privileges, no capabilities, and a filter of system calls
// (seccomp) that lets through only what reading its descriptors, talking over its socket, using
// memory and running threads need. Opening files, sockets, processes, signals to others (also
// through a descriptor's owner), tracing, other processes' memory and every other call fail with
// EPERM. Returns false when the filter cannot be installed; the helper must
// then not go on.
bool confineHelper();
