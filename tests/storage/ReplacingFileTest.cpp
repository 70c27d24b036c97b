// What a save creates and replaces: never anything but a regular file, the file a symbolic link
// points to even when it does not exist yet, and nothing beside it while the save runs or after
// it was killed.

#include "storage/ReplacingFile.h"

#include "../support/RowName.h"
#include "bmp/BitmapFile.h"
#include "bmp/BmpWriter.h"
#include "picture/Picture.h"
#include "tests/support/InChildProcess.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Everything lstat() and readlink() tell of a name, to see that a refused save left it alone.
std::string describeNode(const std::string &path)
{
    struct stat status
    {};
    if (::lstat(path.c_str(), &status) != 0) {
        return "missing";
    }
    std::string text = std::to_string(status.st_ino) + " mode " + std::to_string(status.st_mode) +
                       " device " + std::to_string(status.st_rdev) + " size " +
                       std::to_string(status.st_size);
    if (S_ISLNK(status.st_mode)) {
        text += " -> " + std::filesystem::read_symlink(path).string();
    }
    return text;
}

// A Unix domain socket bound to path; the socket file stays when the socket is closed.
bool makeSocket(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Whether files without a name can be made in folder. Where not, a save uses a named temporary
// file and the tests that look for the absence of one do not apply.
bool hasUnnamedFiles(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

struct SpecialFileCase
{
    std::string name;
    // Makes what the save is aimed at in folder and returns its path; empty when this system does
    // not let the test make it.
    std::function<std::string(const TempFolder &folder)> make;
};

// Failure messages name the row.
void PrintTo(const SpecialFileCase &row, std::ostream *out)
{
    *out << row.name;
}

class SpecialFileTest : public testing::TestWithParam<SpecialFileCase>
{};

TEST_P(SpecialFileTest, IsRefusedAndLeftAlone)
{
    TempFolder folder;
    const std::string path = GetParam().make(folder);
    if (path.empty()) {
        GTEST_SKIP() << "this system does not let the test make it";
    }
    const std::string nodeBefore = describeNode(path);
    const std::string targetBefore = describeNode(std::filesystem::weakly_canonical(path));
    const std::vector<std::string> entriesBefore = folder.entries();

    EXPECT_EQ(failureOf([&] { saveBitmapFile(randomPicture(3, 2, 60), path); }),
              cannotCreate(path));
    EXPECT_EQ(describeNode(path), nodeBefore);
    EXPECT_EQ(describeNode(std::filesystem::weakly_canonical(path)), targetBefore);
    EXPECT_EQ(folder.entries(), entriesBefore);
}

std::string linkedTo(const TempFolder &folder, const std::string &target)
{
    std::filesystem::create_symlink(target, folder.file("link.bmp"));
    return folder.file("link.bmp");
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, SpecialFileTest,
    testing::Values(SpecialFileCase{"Fifo",
                                    [](const TempFolder &folder) {
                                        return ::mkfifo(folder.file("fifo.bmp").c_str(), 0644) == 0
                                                   ? folder.file("fifo.bmp")
                                                   : "";
                                    }},
                    SpecialFileCase{"LinkToFifo",
                                    [](const TempFolder &folder) {
                                        return ::mkfifo(folder.file("fifo").c_str(), 0644) == 0
                                                   ? linkedTo(folder, "fifo")
                                                   : "";
                                    }},
                    SpecialFileCase{"Socket",
                                    [](const TempFolder &folder) {
                                        return makeSocket(folder.file("socket.bmp"))
                                                   ? folder.file("socket.bmp")
                                                   : "";
                                    }},
                    SpecialFileCase{"LinkToSocket",
                                    [](const TempFolder &folder) {
                                        return makeSocket(folder.file("socket"))
                                                   ? linkedTo(folder, "socket")
                                                   : "";
                                    }},
                    // A device node of its own, as only the superuser can make: the same device as
                    // /dev/null.
                    SpecialFileCase{"DeviceNode",
                                    [](const TempFolder &folder) {
                                        return ::mknod(folder.file("null.bmp").c_str(),
                                                       S_IFCHR | 0666, ::makedev(1, 3)) == 0
                                                   ? folder.file("null.bmp")
                                                   : "";
                                    }},
                    SpecialFileCase{
                        "LinkToDevNull",
                        [](const TempFolder &folder) { return linkedTo(folder, "/dev/null"); }},
                    // The superuser may write to /dev and would replace the system's own.
                    SpecialFileCase{"DevNullItself",
                                    [](const TempFolder &) { return std::string("/dev/null"); }}),
    RowName());

struct LinkCase
{
    std::string name;
    // Link names and what each link holds, in the test's folder; "@" at the start of what a link
    // holds stands for the folder's absolute path.
    std::vector<std::pair<std::string, std::string>> links;
    // The name the save is given.
    std::string saveAs;
    // The file that must hold the picture afterwards.
    std::string created;
};

void PrintTo(const LinkCase &row, std::ostream *out)
{
    *out << row.name;
}

// Makes the row's links in folder, beside an empty subfolder "sub".
void makeLinks(const TempFolder &folder, const LinkCase &row)
{
    std::filesystem::create_directory(folder.file("sub"));
    for (const auto &[link, contents] : row.links) {
        const std::string target =
            contents.starts_with('@') ? folder.path() + contents.substr(1) : contents;
        std::filesystem::create_symlink(target, folder.file(link));
    }
}

std::vector<std::string> describeLinks(const TempFolder &folder, const LinkCase &row)
{
    std::vector<std::string> links;
    for (const auto &link : row.links) {
        links.push_back(describeNode(folder.file(link.first)));
    }
    return links;
}

// Every name in folder and its subfolders, sorted; links are not followed.
std::vector<std::string> treeOf(const TempFolder &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        names.push_back(entry.path().lexically_relative(folder.path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DanglingLinkTest : public testing::TestWithParam<LinkCase>
{};

TEST_P(DanglingLinkTest, CreatesTheFileItPointsTo)
{
    TempFolder folder;
    makeLinks(folder, GetParam());
    const std::vector<std::string> linksBefore = describeLinks(folder, GetParam());
    const std::vector<std::string> treeBefore = treeOf(folder);
    const Picture picture = randomPicture(4, 3, 61);

    saveBitmapFile(picture, folder.file(GetParam().saveAs));

    EXPECT_EQ(readFileBytes(folder.file(GetParam().created)), bitmapBytes(picture));
    EXPECT_EQ(describeLinks(folder, GetParam()), linksBefore);
    std::vector<std::string> expectedTree = treeBefore;
    expectedTree.push_back(GetParam().created);
    std::sort(expectedTree.begin(), expectedTree.end());
    EXPECT_EQ(treeOf(folder), expectedTree);
}

INSTANTIATE_TEST_SUITE_P(
    Links, DanglingLinkTest,
    testing::Values(
        LinkCase{"RelativeName", {{"link.bmp", "new.bmp"}}, "link.bmp", "new.bmp"},
        LinkCase{"IntoSubfolder", {{"link.bmp", "sub/new.bmp"}}, "link.bmp", "sub/new.bmp"},
        // Relative to the link's own folder, not to the working folder.
        LinkCase{"RelativeToTheLinksFolder",
                 {{"sub/link.bmp", "../new.bmp"}},
                 "sub/link.bmp",
                 "new.bmp"},
        LinkCase{"AbsolutePath", {{"link.bmp", "@/sub/new.bmp"}}, "link.bmp", "sub/new.bmp"},
        LinkCase{"ChainOfLinks",
                 {{"first.bmp", "sub/second.bmp"}, {"sub/second.bmp", "new.bmp"}},
                 "first.bmp",
                 "sub/new.bmp"}),
    RowName());

class RefusedLinkTest : public testing::TestWithParam<LinkCase>
{};

TEST_P(RefusedLinkTest, NamesTheFileAndChangesNothing)
{
    TempFolder folder;
    makeLinks(folder, GetParam());
    const std::vector<std::string> linksBefore = describeLinks(folder, GetParam());
    const std::vector<std::string> treeBefore = treeOf(folder);
    const std::string path = folder.file(GetParam().saveAs);

    EXPECT_EQ(failureOf([&] { saveBitmapFile(randomPicture(2, 2, 62), path); }),
              cannotCreate(path));
    EXPECT_EQ(describeLinks(folder, GetParam()), linksBefore);
    EXPECT_EQ(treeOf(folder), treeBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Links, RefusedLinkTest,
    testing::Values(
        LinkCase{"LinkToItself", {{"loop.bmp", "loop.bmp"}}, "loop.bmp", ""},
        LinkCase{"LoopOfTwo", {{"a.bmp", "sub/b.bmp"}, {"sub/b.bmp", "../a.bmp"}}, "a.bmp", ""},
        // A plain write through such a link fails as well.
        LinkCase{"IntoMissingFolder", {{"link.bmp", "missing/new.bmp"}}, "link.bmp", ""}),
    RowName());

// A save over an existing file, where the file system has files without a name.
class UnnamedFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!hasUnnamedFiles(folder_.path())) {
            GTEST_SKIP() << "the file system has no files without a name";
        }
        writeFileBytes(name_, old_);
    }

    TempFolder folder_;
    const std::string name_ = folder_.file("picture.bmp");
    const std::vector<std::uint8_t> old_ = bitmapBytes(randomPicture(3, 3, 63));
    const std::vector<std::uint8_t> new_ = bitmapBytes(randomPicture(40, 30, 64));
};

TEST_F(UnnamedFileTest, NothingNewIsSeenInTheFolderUntilCommit)
{
    const std::size_t half = new_.size() / 2;
    ReplacingFile file(name_, new_.size());
    file.write({new_.data(), half});
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"picture.bmp"});
    EXPECT_EQ(readFileBytes(name_), old_);
    file.write({new_.data() + half, new_.size() - half});
    file.commit();

    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"picture.bmp"});
    EXPECT_EQ(readFileBytes(name_), new_);
}

TEST_F(UnnamedFileTest, KilledSaveLeavesNothingBehind)
{
    const std::string ending = inChildProcess([&] {
        ReplacingFile file(name_, new_.size());
        file.write({new_.data(), new_.size() / 2});
        ::raise(SIGKILL);
        return std::string("not killed");
    });

    EXPECT_EQ(ending, "killed by signal " + std::to_string(SIGKILL));
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"picture.bmp"});
    EXPECT_EQ(readFileBytes(name_), old_);
}

// What a save killed between naming its new file and renaming it left beside the file: removed by
// the next save of that name into the folder, as long as nothing holds it.
struct LeftoverRow
{
    std::string name;
    std::string entry;
    // Whether the leftover was last written long ago, and whether a save holds it now.
    bool old = true;
    bool locked = false;
    bool removed = false;
};

const LeftoverRow kLeftovers[] = {
    {"LeftByAKilledSave", ".picture.bmp.Ab3dE9", true, false, true},
    {"HeldByASaveInProgress", ".picture.bmp.Ab3dE9", true, true, false},
    {"JustMadeBySaveNotYetLocked", ".picture.bmp.Ab3dE9", false, false, false},
    {"OfAnotherName", ".other.bmp.Ab3dE9", true, false, false},
    {"LongerThanTheProgramsNames", ".picture.bmp.Ab3dE9x", true, false, false},
    {"WithCharactersTheProgramDoesNotUse", ".picture.bmp.Ab-dE9", true, false, false},
};

class Leftover : public testing::TestWithParam<LeftoverRow>
{};

TEST_P(Leftover, IsRemovedByTheNextSaveOnlyWhenNothingHoldsIt)
{
    const LeftoverRow &row = GetParam();
    TempFolder folder;
    const std::string leftover = folder.file(row.entry);
    writeFileBytes(leftover, {1, 2, 3});
    if (row.old) {
        const timespec longAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), longAgo, 0), 0);
    }
    const int held = ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    if (row.locked) {
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }

    const std::vector<std::uint8_t> bytes = bitmapBytes(randomPicture(3, 2, 11));
    ReplacingFile file(folder.file("picture.bmp"), bytes.size());
    file.write(bytes);
    file.commit();
    ::close(held);

    EXPECT_EQ(::access(leftover.c_str(), F_OK) != 0, row.removed);
    EXPECT_EQ(readFileBytes(folder.file("picture.bmp")), bytes);
}

INSTANTIATE_TEST_SUITE_P(Saves, Leftover, testing::ValuesIn(kLeftovers), RowName());

struct UmaskRow
{
    std::string name;
    std::string status;
    std::optional<mode_t> umask;
};

// The lines of /proc/self/status around the one that matters, as Linux writes them.
const UmaskRow kUmaskRows[] = {
    {"Usual", "Name:\tvrell\nUmask:\t0022\nState:\tR (running)\n", 022},
    {"Private", "Umask:\t0077\n", 077},
    {"None", "Umask:\t0000\n", 0},
    {"LastLineWithoutNewline", "Name:\tvrell\nUmask:\t0027", 027},
    {"MissingOnOldKernels", "Name:\tvrell\nState:\tR (running)\n", std::nullopt},
    {"NotOctal", "Umask:\t0089\n", std::nullopt},
    {"Empty", "Umask:\t\n", std::nullopt},
    {"TooLong", "Umask:\t000022\n", std::nullopt},
};

class UmaskOfStatus : public testing::TestWithParam<UmaskRow>
{};

TEST_P(UmaskOfStatus, IsReadFromTheUmaskLine)
{
    EXPECT_EQ(umaskOf(GetParam().status), GetParam().umask);
}

INSTANTIATE_TEST_SUITE_P(Lines, UmaskOfStatus, testing::ValuesIn(kUmaskRows), RowName());

} // namespace
