#include "picture/PictureLimits.h"

#include "core/ProcFiles.h"
#include "picture/PictureErrors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::uint64_t kBytesPerPixel = 4;
constexpr std::uint64_t kKibibyte = 1024;

// What is kept back from the available memory, for two reasons. The program needs memory besides
// the pixels: the file's pages in the cache while it is read, the read buffers, Qt's own heap and
// the dialogs; a quarter of a gibibyte covers them with room to spare. And MemAvailable is the
// kernel's estimate of what can be had without swapping, which counts every clean page of the
// cache as free for the taking, the pages of running programs' code included: taking the very
// last of it makes the whole machine thrash before an allocation ever fails. An eighth of it is
// left for that.
constexpr std::uint64_t kFixedReserve = 256 * kKibibyte * kKibibyte;
constexpr std::uint64_t kReserveFraction = 8;

constexpr std::string_view kMemAvailableKey = "MemAvailable";

// The number a text starts with (after blanks), or nothing; "max" and the like are no number.
std::optional<std::uint64_t> numberIn(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return number;
}

} // namespace

PictureLimits::Verdict PictureLimits::verdict(std::int64_t width, std::int64_t height) const
{
    if (width > maxSide || height > maxSide) {
        return Verdict::SideTooLong;
    }
    // Divided rather than multiplied: two 31-bit sides, four bytes and the copies would overflow
    // 64 bits.
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > memoryBytes / kBytesPerPixel / std::max<std::uint64_t>(copies, 1)) {
        return Verdict::MoreThanTheMemory;
    }
    return Verdict::Fits;
}

void PictureLimits::check(std::int64_t width, std::int64_t height) const
{
    switch (verdict(width, height)) {
    case Verdict::Fits:
        return;
    case Verdict::SideTooLong:
        throw invalidBitmapError();
    case Verdict::MoreThanTheMemory:
        throw outOfMemoryError();
    }
}

void PictureLimits::checkPicture(std::int64_t width, std::int64_t height,
                                 const std::string &fileName) const
{
    switch (verdict(width, height)) {
    case Verdict::Fits:
        return;
    case Verdict::SideTooLong:
        throw pictureTooLongError(fileName, maxSide);
    case Verdict::MoreThanTheMemory:
        throw pictureTooLargeError(fileName);
    }
}

PictureLimits PictureLimits::ofAvailableMemory(std::uint64_t copies)
{
    PictureLimits limits;
    limits.memoryBytes = usableMemory(availableMemory());
    limits.copies = copies;
    return limits;
}

std::uint64_t PictureLimits::usableMemory(std::uint64_t available)
{
    if (available == kUnlimitedBytes) {
        return available;
    }
    const std::uint64_t reserve = kFixedReserve + available / kReserveFraction;
    return available > reserve ? available - reserve : 0;
}

std::optional<std::uint64_t> memAvailableOf(std::string_view meminfo)
{
    // The line reads "MemAvailable:   24312132 kB" (proc(5)); the unit is always kB, meaning KiB.
    const std::optional<std::string_view> field = procField(meminfo, kMemAvailableKey);
    if (!field) {
        return std::nullopt;
    }
    const std::string_view line = *field;
    std::uint64_t kibibytes = 0;
    std::size_t digits = 0;
    for (; digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]));
         ++digits) {
        const auto digit = static_cast<std::uint64_t>(line[digits] - '0');
        if (kibibytes > (PictureLimits::kUnlimitedBytes / kKibibyte - digit) / 10) {
            return std::nullopt;
        }
        kibibytes = kibibytes * 10 + digit;
    }
    if (digits == 0 || line.substr(digits) != " kB") {
        return std::nullopt;
    }
    return kibibytes * kKibibyte;
}

std::optional<std::uint64_t> cgroupRoom(const std::string &cgroupRoot,
                                        std::string_view procSelfCgroup)
{
    // cgroup v2 has one line, "0::/path/of/the/group" (cgroups(7)).
    const std::optional<std::string_view> path = procField(procSelfCgroup, "0:");
    if (!path || !path->starts_with('/')) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> room;
    std::string group(*path);
    for (;;) {
        const std::string folder = cgroupRoot + (group == "/" ? "" : group);
        const std::optional<std::uint64_t> maximum =
            numberIn(readProcFile((folder + "/memory.max").c_str()));
        const std::optional<std::uint64_t> current =
            numberIn(readProcFile((folder + "/memory.current").c_str()));
        if (maximum && current) {
            const std::uint64_t left = *maximum > *current ? *maximum - *current : 0;
            room = room ? std::min(*room, left) : left;
        }
        if (group == "/") {
            break;
        }
        const std::size_t slash = group.rfind('/');
        group = slash == 0 ? "/" : group.substr(0, slash);
    }
    return room;
}

std::optional<std::uint64_t> roomUnderLimit(std::uint64_t limit, std::uint64_t used)
{
    if (limit == RLIM_INFINITY) {
        return std::nullopt;
    }
    return limit > used ? limit - used : 0;
}

std::uint64_t availableMemory()
{
    std::uint64_t available = PictureLimits::kUnlimitedBytes;
    if (const auto memAvailable = memAvailableOf(readProcFile("/proc/meminfo"))) {
        available = *memAvailable;
    } else {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && pageSize > 0) {
            available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
        }
    }
    if (const auto room = cgroupRoom("/sys/fs/cgroup", readProcFile("/proc/self/cgroup"))) {
        available = std::min(available, *room);
    }
    // The limits count what the program holds already: its whole address space, or its data.
    const std::string status = readProcFile("/proc/self/status");
    for (const auto &[resource, key] :
         {std::pair{RLIMIT_AS, "VmSize"}, std::pair{RLIMIT_DATA, "VmData"}}) {
        rlimit limit{};
        if (::getrlimit(resource, &limit) != 0) {
            continue;
        }
        const std::optional<std::string_view> field = procField(status, key);
        const std::uint64_t used = field ? numberIn(*field).value_or(0) * kKibibyte : 0;
        if (const auto room = roomUnderLimit(limit.rlim_cur, used)) {
            available = std::min(available, *room);
        }
    }
    return available;
}
