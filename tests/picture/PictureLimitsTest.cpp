// The limits a picture must fit before its pixels take memory, and the memory they come from.

#include "picture/PictureLimits.h"

#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/InChildProcess.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

const std::string kFits;

// The 64-bit type carries over into products such as 16 * kGiB, which would overflow a 32-bit int.
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// One picture size against one set of limits. A limit that a row does not name keeps its default
// from PictureLimits, and the first row shows that the defaults refuse nothing, not even the
// largest header.
struct LimitCase
{
    std::string name;
    PictureLimits limits;
    std::int64_t width;
    std::int64_t height;
    std::string message; // empty when the picture fits
};

// Failure messages name the row.
void PrintTo(const LimitCase &row, std::ostream *out)
{
    *out << row.name;
}

// Turns the outcome of check() into text, so that one comparison covers both passing and failing
// rows. Only PictureError is caught; another kind of exception leaves the function and fails the
// test.
std::string failureOf(const PictureLimits &limits, std::int64_t width, std::int64_t height)
{
    try {
        limits.check(width, height);
    } catch (const PictureError &error) {
        return error.what();
    }
    return kFits;
}

class LimitCheck : public testing::TestWithParam<LimitCase>
{};

TEST_P(LimitCheck, RefusesWhatExceedsTheLimits)
{
    const LimitCase &row = GetParam();
    EXPECT_EQ(failureOf(row.limits, row.width, row.height), row.message);
}

const std::string kOutOfMemory = "メモリを確保できません";

// A pixel takes 4 bytes, so 10 x 7 needs 280: a limit of 280 fits and 279 does not, and with two
// copies the border moves to 560. The largest header needs 4 * 2147483647 * 2147483647 bytes, just
// under 2^64, so three copies pass 2^64 and a wrapped product could look as if it fit. The last
// row breaks both limits, and its message shows which one is tested first.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LimitCheck,
    testing::Values(
        LimitCase{"UnlimitedTakesTheLargestHeader", {}, 0x7fffffff, 0x7fffffff, kFits},
        LimitCase{"ExactlyTheMemoryFits", {.memoryBytes = 10 * 7 * 4}, 10, 7, kFits},
        LimitCase{
            "OneByteShortIsOutOfMemory", {.memoryBytes = 10 * 7 * 4 - 1}, 10, 7, kOutOfMemory},
        LimitCase{"TwoCopiesNeedTwiceTheMemory",
                  {.memoryBytes = 10 * 7 * 4 * 2 - 1, .copies = 2},
                  10,
                  7,
                  kOutOfMemory},
        LimitCase{"TwoCopiesFitInTwiceTheMemory",
                  {.memoryBytes = 10 * 7 * 4 * 2, .copies = 2},
                  10,
                  7,
                  kFits},
        LimitCase{"LargestHeaderWithManyCopiesDoesNotWrapAround",
                  {.memoryBytes = PictureLimits::kUnlimitedBytes - 1, .copies = 3},
                  0x7fffffff,
                  0x7fffffff,
                  kOutOfMemory},
        LimitCase{"SideAtTheBoundFits", {.maxSide = 32767}, 32767, 1, kFits},
        LimitCase{"WidthBeyondTheBoundIsInvalid", {.maxSide = 32767}, 32768, 1, kInvalid},
        LimitCase{"HeightBeyondTheBoundIsInvalid", {.maxSide = 32767}, 1, 32768, kInvalid},
        LimitCase{
            "SideIsCheckedBeforeMemory", {.memoryBytes = 0, .maxSide = 100}, 101, 1, kInvalid}),
    RowName());

// A text in the form of /proc/meminfo and the bytes it should give; nullopt stands for a text
// without a usable figure, which is different from zero bytes available.
struct MeminfoCase
{
    std::string name;
    std::string text;
    std::optional<std::uint64_t> available;
};

// Failure messages name the row.
void PrintTo(const MeminfoCase &row, std::ostream *out)
{
    *out << row.name;
}

class Meminfo : public testing::TestWithParam<MeminfoCase>
{};

TEST_P(Meminfo, GivesMemAvailableInBytes)
{
    EXPECT_EQ(memAvailableOf(GetParam().text), GetParam().available);
}

// As Linux 6.1 writes it.
const std::string kMeminfo = "MemTotal:       24683544 kB\n"
                             "MemFree:        23589476 kB\n"
                             "MemAvailable:   24312132 kB\n"
                             "Buffers:           10564 kB\n";

// The figure counts in units of 1024 bytes, so "3 kB" gives 3072. 18446744073709551615 is the
// largest 64-bit number and cannot be multiplied by 1024, so the answer is nullopt instead of a
// wrapped value. The key must also stand at the start of its line, and no unit but kB is accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, Meminfo,
    testing::Values(MeminfoCase{"Linux", kMeminfo, 24312132 * std::uint64_t{1024}},
                    MeminfoCase{"LastLineWithoutNewline", "MemAvailable: 3 kB", 3 * 1024},
                    MeminfoCase{"KernelBefore314HasNoSuchLine",
                                "MemTotal:       24683544 kB\nMemFree:        23589476 kB\n",
                                std::nullopt},
                    MeminfoCase{"EmptyText", "", std::nullopt},
                    MeminfoCase{"NoNumber", "MemAvailable:    kB\n", std::nullopt},
                    MeminfoCase{"OtherUnit", "MemAvailable: 12 MB\n", std::nullopt},
                    MeminfoCase{"NumberTooLargeForBytes", "MemAvailable: 18446744073709551615 kB\n",
                                std::nullopt},
                    MeminfoCase{"KeyInsideAnotherLine", "XMemAvailable: 5 kB\n", std::nullopt}),
    RowName());

TEST(AvailableMemory, ComesFromTheSystem)
{
    // Whatever the machine has, a running program has some, and no more than the address space.
    const std::uint64_t available = availableMemory();
    EXPECT_GT(available, 0u);
    // The strict bound also rules out kUnlimitedBytes itself, the value that the Reserve rows use
    // for an unknown amount.
    EXPECT_LT(available, PictureLimits::kUnlimitedBytes);
}

// An amount of available memory and the part of it that pictures may use, both in bytes.
struct ReserveCase
{
    std::string name;
    std::uint64_t available;
    std::uint64_t usable;
};

// Failure messages name the row.
void PrintTo(const ReserveCase &row, std::ostream *out)
{
    *out << row.name;
}

class Reserve : public testing::TestWithParam<ReserveCase>
{};

TEST_P(Reserve, KeepsAQuarterGibibyteAndAnEighthBack)
{
    EXPECT_EQ(PictureLimits::usableMemory(GetParam().available), GetParam().usable);
}

// The reserve is 256 MiB plus an eighth of what is available. Of 1 GiB that leaves 1024 - 256 -
// 128 = 640 MiB. For 200 MiB the reserve is 256 + 25 MiB, more than there is, so the result stops
// at 0 instead of wrapping around. The unlimited value passes through unreduced, so that it can
// still be recognised.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Reserve,
    testing::Values(ReserveCase{"SixteenGibibytes", 16 * kGiB, 16 * kGiB - 256 * kMiB - 2 * kGiB},
                    ReserveCase{"OneGibibyte", kGiB, kGiB - 256 * kMiB - 128 * kMiB},
                    ReserveCase{"LessThanTheReserve", 200 * kMiB, 0}, ReserveCase{"Nothing", 0, 0},
                    ReserveCase{"UnknownStaysUnlimited", PictureLimits::kUnlimitedBytes,
                                PictureLimits::kUnlimitedBytes}),
    RowName());

// The file from the report of the fault: "BM", a 40-byte header claiming 60000 x 60000 pixels
// of RLE8 with four colours, and a stream that ends at once. 72 bytes in all.
std::vector<std::uint8_t> rleBombFile()
{
    BmpLayout layout;
    layout.width = 60000;
    layout.height = 60000;
    layout.bitCount = 8;
    layout.compression = kBiRle8;
    // Naming four colours keeps the palette at 4 entries of 4 bytes; the size is then 14 for the
    // file header, 40 for the info header, 16 for the palette and 2 for the stream, together 72.
    layout.colorsUsed = 4;
    layout.palette = {colorFromRgb(0, 0, 0), colorFromRgb(1, 1, 1), colorFromRgb(2, 2, 2),
                      colorFromRgb(3, 3, 3)};
    layout.pixelData = {0, 1};
    return buildBmp(layout);
}

struct BombCase
{
    std::string name;
    PictureLimits limits;
    std::string message;
};

// Failure messages name the row.
void PrintTo(const BombCase &row, std::ostream *out)
{
    *out << row.name;
}

class Bomb : public testing::TestWithParam<BombCase>
{};

TEST_P(Bomb, IsRefusedAndLeavesThePictureAlone)
{
    const std::vector<std::uint8_t> file = rleBombFile();
    // Guards the builder: a different size would mean that the bytes written are not the file
    // described above.
    ASSERT_EQ(file.size(), 72u);
    TempFolder folder;
    writeFileBytes(folder.file("bomb.bmp"), file);
    // A small picture with known pixels stands in the way of the load, so a loader that resized or
    // cleared its target before checking the limits would be noticed.
    Picture picture = randomPicture(3, 2, 7);
    const std::vector<std::uint32_t> before = pixelsOf(picture);
    try {
        loadBitmapFile(picture, folder.file("bomb.bmp"), GetParam().limits);
        // ADD_FAILURE does not leave the test, so the state of the picture is still compared
        // afterwards.
        ADD_FAILURE() << "the load succeeded";
    } catch (const PictureError &error) {
        EXPECT_EQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(picture.width(), 3);
    EXPECT_EQ(pixelsOf(picture), before);
}

// One copy needs 60000 * 60000 * 4 = 14,400,000,000 bytes. 8 GiB is 8,589,934,592, too little for
// one; 16 GiB is 17,179,869,184, enough for one but not for the 28,800,000,000 of two. The last
// row names no memory limit, so its refusal comes from the side bound alone.
INSTANTIATE_TEST_SUITE_P(
    Limits, Bomb,
    testing::Values(
        // 14.4 GB of pixels against a machine with 8 GiB available, as a tool counts it.
        BombCase{"MoreThanTheMemory", {.memoryBytes = 8 * kGiB}, kOutOfMemory},
        // It would fit once into 16 GiB, but the program holds two copies.
        BombCase{
            "MoreThanTheMemoryForTwoCopies", {.memoryBytes = 16 * kGiB, .copies = 2}, kOutOfMemory},
        BombCase{"WiderThanAnyWindow", {.maxSide = 32767}, kInvalid}),
    RowName());

// A program's control group and the groups above it, as files under a cgroup v2 mount.
struct CgroupRow
{
    std::string name;
    // Folder (relative to the mount), its memory.max and memory.current.
    std::vector<std::array<std::string, 3>> groups;
    // The text of /proc/self/cgroup. Under cgroup v2 the program's group follows "0::" as a path
    // relative to the mount.
    std::string procSelfCgroup;
    // nullopt when no group sets a limit, 0 when a limit is already used up.
    std::optional<std::uint64_t> room;
};

// The room in a group is memory.max minus memory.current, and the smallest along the path counts.
// In TighterGroupAbove the program's own group leaves 10000 - 3000 = 7000 but its parent only 8000
// - 6000 = 2000. A group 200 over its limit gives 0, not a negative number wrapped to a huge one.
// The version one line is passed over even though files with a limit lie in the folder it names.
const CgroupRow kCgroups[] = {
    {"NoLimitAnywhere",
     {{"user.slice", "max", "5000"}, {"user.slice/app.scope", "max", "3000"}},
     "0::/user.slice/app.scope\n",
     std::nullopt},
    {"OwnGroupsLimit",
     {{"user.slice", "max", "5000"}, {"user.slice/app.scope", "10000", "3000"}},
     "0::/user.slice/app.scope\n",
     7000},
    {"TighterGroupAbove",
     {{"user.slice", "8000", "6000"}, {"user.slice/app.scope", "10000", "3000"}},
     "0::/user.slice/app.scope\n",
     2000},
    {"UsingMoreThanItsLimit", {{"box", "1000", "1200"}}, "0::/box\n", 0},
    {"CgroupVersionOneOnly", {{"box", "1000", "10"}}, "12:memory:/box\n", std::nullopt},
};

class Cgroup : public testing::TestWithParam<CgroupRow>
{};

TEST_P(Cgroup, RoomIsTheLeastLeftUnderAnyLimit)
{
    TempFolder mount;
    for (const auto &[folder, maximum, current] : GetParam().groups) {
        // A row may list a nested group such as user.slice/app.scope; missing parents are created
        // too, and a folder that already exists is no error.
        std::filesystem::create_directories(mount.file(folder));
        const auto write = [&](const std::string &name, const std::string &value) {
            // The trailing newline is there as in the kernel's own files, so the parser has to
            // cope with it.
            const std::string text = value + "\n";
            writeFileBytes(mount.file(folder + "/" + name), {text.begin(), text.end()});
        };
        write("memory.max", maximum);
        write("memory.current", current);
    }

    EXPECT_EQ(cgroupRoom(mount.path(), GetParam().procSelfCgroup), GetParam().room);
}

INSTANTIATE_TEST_SUITE_P(Groups, Cgroup, testing::ValuesIn(kCgroups), RowName());

TEST(ResourceLimits, LeaveWhatIsNotInUse)
{
    // No limit must differ from no room left: the first gives nullopt, the second 0. With 5000 in
    // use under a limit of 4000, a plain unsigned subtraction would wrap around.
    EXPECT_EQ(roomUnderLimit(RLIM_INFINITY, 5000), std::nullopt);
    EXPECT_EQ(roomUnderLimit(8000, 5000), 3000u);
    EXPECT_EQ(roomUnderLimit(4000, 5000), 0u);
}

// A program under a memory limit of its own counts no more memory than that limit leaves: the
// limit holds in a child process, which sets it for itself.
TEST(ResourceLimits, AvailableMemoryHoldsToTheDataLimit)
{
    const std::string result = inChildProcess([] {
        // What the process holds as data now, from /proc/self/status ("VmData:  1234 kB").
        std::ifstream status("/proc/self/status");
        std::string line;
        std::uint64_t data = 0;
        while (std::getline(status, line)) {
            // rfind with position 0 can match only at the start of the line.
            if (line.rfind("VmData:", 0) == 0) {
                // stoull skips the blanks before the number and stops at " kB"; the factor 1024
                // turns the figure into bytes.
                data = std::stoull(line.substr(7)) * 1024;
            }
        }
        constexpr std::uint64_t kRoom = std::uint64_t{256} * 1024 * 1024;
        // The limit is set above what the child already holds, since a limit below that would make
        // its next allocations fail. That leaves 256 MiB of room.
        const rlimit limit{data + kRoom, data + kRoom};
        // A zero means that no VmData line was found. Either way the text returned is not "held",
        // so the test fails instead of passing without a limit.
        if (data == 0 || ::setrlimit(RLIMIT_DATA, &limit) != 0) {
            return std::string("no limit");
        }
        // At most, not exactly, the room: the system may have less to give, and the child can take
        // more data between the reading and this call.
        return std::string(availableMemory() <= kRoom ? "held" : "exceeded");
    });
    EXPECT_EQ(result, "held");
}

} // namespace
