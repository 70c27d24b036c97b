// Saves that write the old file in place because replacing it would lose something or is not
// possible, and a full disk that still leaves the old content whole.

#include "../support/RowName.h"
#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "tests/support/InChildProcess.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr mode_t kEveryoneReadsAndWrites = 0666;

struct stat statusOf(const std::string &path)
{
    struct stat status
    {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// For a save in a child process, which can only report in words: each file of folder with "old"
// or "new" for the content it holds, or "other".
std::string contentsOf(const std::string &folder, const std::vector<std::uint8_t> &old,
                       const std::vector<std::uint8_t> &fresh)
{
    std::string report;
    for (const std::string &name : namesIn(folder)) {
        const std::vector<std::uint8_t> bytes = readFileBytes(folder + "/" + name);
        report += " " + name + "=" + (bytes == old ? "old" : bytes == fresh ? "new" : "other");
    }
    return report;
}

TEST(InPlaceSaveTest, EveryHardLinkSeesTheNewPicture)
{
    TempFolder folder;
    const std::string name = folder.file("picture.bmp");
    // Longer than the new content, which must not keep the old file's tail.
    writeFileBytes(name, bitmapBytes(randomPicture(20, 20, 70)));
    ASSERT_EQ(::link(name.c_str(), folder.file("other.bmp").c_str()), 0);
    const ino_t inode = statusOf(name).st_ino;
    const Picture picture = randomPicture(3, 5, 71);

    saveBitmapFile(picture, name);

    EXPECT_EQ(readFileBytes(name), bitmapBytes(picture));
    EXPECT_EQ(readFileBytes(folder.file("other.bmp")), bitmapBytes(picture));
    EXPECT_EQ(statusOf(name).st_ino, inode);
    EXPECT_EQ(statusOf(name).st_nlink, 2u);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"other.bmp", "picture.bmp"}));
}

struct UnprivilegedCase
{
    std::string name;
    // The mode of the folder the file is in. The file belongs to whoever runs the test and may
    // be written by everyone.
    mode_t folderMode;
    // Whether the case needs the file to belong to someone other than the saving user, which
    // only the superuser can arrange.
    bool otherUsersFile;
};

// Failure messages name the row.
void PrintTo(const UnprivilegedCase &row, std::ostream *out)
{
    *out << row.name;
}

class UnprivilegedInPlaceTest : public testing::TestWithParam<UnprivilegedCase>
{};

// The superuser may replace any file, so the save runs as nobody in a child process.
TEST_P(UnprivilegedInPlaceTest, WritesTheFileAndKeepsItsOwnerAndMode)
{
    if (GetParam().otherUsersFile && ::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can make a file that another user may write";
    }
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const std::string subfolder = folder.file("sub");
    const std::string name = subfolder + "/picture.bmp";
    std::filesystem::create_directory(subfolder);
    writeFileBytes(name, bitmapBytes(randomPicture(2, 2, 72)));
    ASSERT_EQ(::chmod(name.c_str(), kEveryoneReadsAndWrites), 0);
    ASSERT_EQ(::chmod(subfolder.c_str(), GetParam().folderMode), 0);
    const uid_t owner = statusOf(name).st_uid;
    const Picture picture = randomPicture(30, 20, 73);

    const std::string message = inChildProcess([&] {
        if (!becomeUnprivileged()) {
            return std::string("cannot become an ordinary user");
        }
        return failureOf([&] { saveBitmapFile(picture, name); });
    });

    ::chmod(subfolder.c_str(), 0755);
    EXPECT_EQ(message, "(no error)");
    EXPECT_EQ(readFileBytes(name), bitmapBytes(picture));
    EXPECT_EQ(statusOf(name).st_uid, owner);
    EXPECT_EQ(statusOf(name).st_mode & 07777, kEveryoneReadsAndWrites);
    EXPECT_EQ(namesIn(subfolder), std::vector<std::string>{"picture.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Users, UnprivilegedInPlaceTest,
                         testing::Values(UnprivilegedCase{"FolderTakesNoNewFiles", 0555, false},
                                         // Only the superuser could give a new file that owner.
                                         UnprivilegedCase{"OtherUsersFile", 0777, true}),
                         RowName());

struct SmallDiskCase
{
    std::string name;
    // Narrows the disk for folder, in the child process that saves there; false when this system
    // does not allow it.
    std::function<bool(const std::string &folder)> narrow;
    // Whether the file has a second name, which makes the save write in place.
    bool hardLinked;
    // What the child reports: the save's message, then each file with the content it holds.
    std::string report;
};

void PrintTo(const SmallDiskCase &row, std::ostream *out)
{
    *out << row.name;
}

class SmallDiskTest : public testing::TestWithParam<SmallDiskCase>
{};

TEST_P(SmallDiskTest, WritesInPlaceOrKeepsTheOldContent)
{
    TempFolder folder;
    const std::string subfolder = folder.file("sub");
    std::filesystem::create_directory(subfolder);
    const std::vector<std::uint8_t> old = bitmapBytes(randomPicture(40, 40, 76));
    const Picture picture = randomPicture(200, 200, 77);

    const std::string report = inChildProcess([&] {
        if (!GetParam().narrow(subfolder)) {
            return std::string("cannot narrow");
        }
        const std::string name = subfolder + "/picture.bmp";
        writeFileBytes(name, old);
        if (GetParam().hardLinked &&
            ::link(name.c_str(), (subfolder + "/other.bmp").c_str()) != 0) {
            return std::string("cannot link");
        }
        const std::string message = failureOf([&] { saveBitmapFile(picture, name); });
        return message + contentsOf(subfolder, old, bitmapBytes(picture));
    });

    if (report == "cannot narrow") {
        GTEST_SKIP() << "this system cannot narrow the disk this way";
    }
    EXPECT_EQ(report, GetParam().report);
}

// The old file has 4854 bytes, the new one 120054.
INSTANTIATE_TEST_SUITE_P(Disks, SmallDiskTest,
                         testing::Values(
                             // No room for a new file, but the old one can be written: one inode
                             // for the file system's root folder, one for the file.
                             SmallDiskCase{"NoFreeInode",
                                           [](const std::string &folder) {
                                               return mountPrivateTmpfs(folder,
                                                                        "size=1m,nr_inodes=2");
                                           },
                                           false, "(no error) picture.bmp=new"},
                             // In place, the reservation fails before a byte of the old content is
                             // overwritten. Here files may not grow past 16 KiB, and the system's
                             // signal for it is ignored, so that the write fails instead.
                             SmallDiskCase{"FileSizeLimitInPlace",
                                           [](const std::string &) {
                                               constexpr rlim_t kLimit = 16 * 1024;
                                               const rlimit limit{kLimit, kLimit};
                                               return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR &&
                                                      ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
                                           },
                                           true, kWriteError + " other.bmp=old picture.bmp=old"},
                             // A real full disk: a file system of 64 KiB.
                             SmallDiskCase{"FullFileSystemInPlace",
                                           [](const std::string &folder) {
                                               return mountPrivateTmpfs(folder, "size=64k");
                                           },
                                           true, kWriteError + " other.bmp=old picture.bmp=old"}),
                         RowName());

} // namespace
