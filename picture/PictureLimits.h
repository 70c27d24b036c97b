#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// How large a picture a reader may decode. The caller decides: the program refuses pictures its
// window could not show and counts the copies of the pixels it keeps; a tool that shows nothing is
// bound by memory alone. Every check is made from the header's size, before any pixel memory
// exists, so a file that claims more than the limits allow costs nothing.
struct PictureLimits
{
    static constexpr std::uint64_t kUnlimitedBytes = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::int64_t kUnlimitedSide = std::numeric_limits<std::int64_t>::max();

    // The memory all full-size copies of the pixels may take together, in bytes.
    std::uint64_t memoryBytes = kUnlimitedBytes;
    // How many full-size copies of the pixels the caller will hold: the picture itself and every
    // image of the same size made from it.
    std::uint64_t copies = 1;
    // The longest width or height accepted.
    std::int64_t maxSide = kUnlimitedSide;

    // What the limits say of a picture of width x height pixels, side first.
    enum class Verdict
    {
        Fits,
        SideTooLong,
        MoreThanTheMemory,
    };
    Verdict verdict(std::int64_t width, std::int64_t height) const;

    // The bitmap reader's rule: throws the invalid-bitmap error for a side longer than maxSide,
    // then the out-of-memory error when copies of width * height pixels would need more than
    // memoryBytes.
    void check(std::int64_t width, std::int64_t height) const;
    // The rule for a picture of another format, whose messages name the file: throws
    // pictureTooLongError or pictureTooLargeError.
    void checkPicture(std::int64_t width, std::int64_t height, const std::string &fileName) const;

    // Limits with the memory that is available now, less a reserve, shared by copies copies.
    static PictureLimits ofAvailableMemory(std::uint64_t copies);
    // The part of available bytes a picture may take: what is left after the reserve.
    static std::uint64_t usableMemory(std::uint64_t available);
};

// The MemAvailable line of a /proc/meminfo text, in bytes; nothing when the line is missing or
// malformed (kernels before 3.14 do not write it).
std::optional<std::uint64_t> memAvailableOf(std::string_view meminfo);

// What the program's control group (cgroup v2) still lets it have, in bytes: the least, over the
// group and the groups above it, of memory.max less memory.current. cgroupRoot is where the
// cgroup file system is mounted (/sys/fs/cgroup), procSelfCgroup the text of /proc/self/cgroup.
// Nothing when no group sets a limit, or the program is in none (cgroup v1).
std::optional<std::uint64_t> cgroupRoom(const std::string &cgroupRoot,
                                        std::string_view procSelfCgroup);

// What a resource limit leaves of its resource with used bytes in use; nothing for no limit.
std::optional<std::uint64_t> roomUnderLimit(std::uint64_t limit, std::uint64_t used);

// The memory the program can have now without swapping or being refused, in bytes: the tightest
// of MemAvailable from /proc/meminfo, its control group's room, and what its address-space and
// data-segment limits (RLIMIT_AS, RLIMIT_DATA) leave. Where /proc is missing, the free physical
// pages stand in for MemAvailable: they leave out the page cache and so err on the safe side;
// where even those are unknown, the other bounds alone count, or none.
std::uint64_t availableMemory();
