// Loading and saving through files: the messages that name the file, and a save that replaces
// the old file only once the new one is complete.

#include "bmp/BitmapFile.h"

#include "picture/Picture.h"
#include "tests/bmp/ReaderMessages.h"
#include "tests/support/InChildProcess.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The whole message is built here with the name exactly as the caller gave it, so a path that was
// shortened or made absolute on the way would not match.
std::string cannotOpen(const std::string &name)
{
    return "ファイル " + name + " は開けません";
}

// The mask drops the file type from st_mode and keeps the permission bits with set-user, set-group
// and sticky: an ordinary file's 0100640 becomes 0640.
mode_t modeOf(const std::string &path)
{
    struct stat status
    {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(BitmapFileTest, SaveThenLoadGivesSamePixels)
{
    TempFolder folder;
    const Picture original = randomPicture(13, 7, 41);
    saveBitmapFile(original, folder.file("picture.bmp"));
    Picture loaded;
    loadBitmapFile(loaded, folder.file("picture.bmp"));
    EXPECT_EQ(loaded.width(), 13);
    EXPECT_EQ(loaded.height(), 7);
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(original));
    // The file must hold the same bytes that bitmapBytes gives for the picture, so saving adds
    // nothing of its own around them.
    EXPECT_EQ(readFileBytes(folder.file("picture.bmp")), bitmapBytes(original));
    // The folder listing would also show a temporary file that a save had left behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"picture.bmp"});
}

// The contents decide whether a file is a bitmap; its ending is not looked at.
TEST(BitmapFileTest, LoadsBitmapWhateverItsName)
{
    TempFolder folder;
    const Picture original = randomPicture(3, 3, 42);
    writeFileBytes(folder.file("notes.txt"), bitmapBytes(original));
    Picture loaded;
    loadBitmapFile(loaded, folder.file("notes.txt"));
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(original));
}

TEST(BitmapFileTest, EmptyFileLoadsAsEmptyPicture)
{
    TempFolder folder;
    writeFileBytes(folder.file("empty.bmp"), {});
    // Starts with a picture that has pixels, so that the load must clear it. An empty file is a
    // valid empty picture and no error, unlike a file cut off after its first byte.
    Picture picture = randomPicture(4, 4, 43);
    loadBitmapFile(picture, folder.file("empty.bmp"));
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
}

TEST(BitmapFileTest, EmptyPictureSavesAsEmptyFileThatLoadsAgain)
{
    TempFolder folder;
    const std::string name = folder.file("empty.bmp");
    // The name already holds a real bitmap, so saving an empty picture has to replace those bytes
    // with none and may not skip the write.
    writeFileBytes(name, bitmapBytes(randomPicture(2, 2, 44)));
    saveBitmapFile(Picture(), name);
    EXPECT_TRUE(readFileBytes(name).empty());
    Picture loaded = randomPicture(2, 2, 45);
    loadBitmapFile(loaded, name);
    EXPECT_TRUE(loaded.isEmpty());
}

struct OpenFailureCase
{
    std::string name;
    std::string path;
    // Whether path lies inside a fresh temporary folder; otherwise it is used as it stands,
    // relative to the working folder.
    bool insideTempFolder;
};

// Failure messages name the row.
void PrintTo(const OpenFailureCase &row, std::ostream *out)
{
    *out << row.name;
}

class OpenFailureTest : public testing::TestWithParam<OpenFailureCase>
{};

// A failed load has to leave the picture it was given untouched, so the pixels are compared with
// those from before the call as well as the message.
TEST_P(OpenFailureTest, NamesTheFileAsGiven)
{
    TempFolder folder;
    // Made for each row, though only the Folder row opens it: that path exists but is no file that
    // can be read.
    std::filesystem::create_directory(folder.file("subfolder"));
    const std::string path =
        GetParam().insideTempFolder ? folder.file(GetParam().path) : GetParam().path;
    Picture picture = randomPicture(2, 3, 46);
    const auto before = pixelsOf(picture);
    EXPECT_EQ(failureOf([&] { loadBitmapFile(picture, path); }), cannotOpen(path));
    EXPECT_EQ(pixelsOf(picture), before);
}

// The last row uses a relative path that leads nowhere from the working folder. Its space and
// missing folder must come back in the message unchanged.
INSTANTIATE_TEST_SUITE_P(Files, OpenFailureTest,
                         testing::Values(OpenFailureCase{"MissingFile", "missing.bmp", true},
                                         OpenFailureCase{"Folder", "subfolder", true},
                                         OpenFailureCase{"MissingFolder", "no-such-folder/絵.bmp",
                                                         true},
                                         OpenFailureCase{"RelativeNameKeptAsGiven",
                                                         "no-such-folder-4711/a b.bmp", false}),
                         [](const auto &row) { return row.param.name; });

TEST(BitmapFileTest, EveryTruncatedFileIsReadErrorAndChangesNothing)
{
    TempFolder folder;
    const std::vector<std::uint8_t> whole = bitmapBytes(randomPicture(3, 2, 47));
    const std::string name = folder.file("cut.bmp");
    // Runs from one byte to one byte short of the whole. Length 0 is left out because an empty
    // file loads as an empty picture, and the full length because it is a good file.
    for (std::size_t length = 1; length < whole.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        writeFileBytes(name, {whole.begin(), whole.begin() + static_cast<long>(length)});
        // A new picture for each length, 5 by 1 where the file holds 3 by 2, so that even a load
        // that had only changed the size before failing would be noticed.
        Picture picture = randomPicture(5, 1, 48);
        const auto before = pixelsOf(picture);
        EXPECT_EQ(failureOf([&] { loadBitmapFile(picture, name); }), kReadError);
        EXPECT_EQ(picture.width(), 5);
        EXPECT_EQ(pixelsOf(picture), before);
    }
}

TEST(BitmapFileTest, SaveReplacesExistingFileAndKeepsItsPermissions)
{
    TempFolder folder;
    const std::string name = folder.file("picture.bmp");
    writeFileBytes(name, {1, 2, 3});
    // chmod is not subject to the umask, so the mode is exactly 0640. That differs from the 0644 a
    // new file gets under the common umask 022, so a replacement made with default permissions
    // would show.
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    const Picture picture = randomPicture(5, 5, 49);
    saveBitmapFile(picture, name);
    EXPECT_EQ(readFileBytes(name), bitmapBytes(picture));
    EXPECT_EQ(modeOf(name), 0640u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"picture.bmp"});
}

TEST(BitmapFileTest, NewFileGetsOrdinaryPermissions)
{
    TempFolder folder;
    // The umask belongs to the whole process and can be read only by setting it, so the old value
    // is kept here and put back after the loop for the tests that follow.
    const mode_t mask = ::umask(022);
    // Each mode is 0666 without the bits in the umask: 0666 without 027 leaves 0640. The loop
    // variable hides the function's name, hence the :: before each call.
    for (const auto &[umask, mode] :
         {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {002, 0664}, {027, 0640}}) {
        ::umask(umask);
        // to_string writes the mask in decimal, so 022 gives new18.bmp. Each round needs a name of
        // its own, because saving over an existing file would keep that file's permissions.
        const std::string name = folder.file("new" + std::to_string(umask) + ".bmp");
        saveBitmapFile(randomPicture(2, 2, 50), name);
        EXPECT_EQ(modeOf(name), mode) << "umask " << umask;
        // Saving reads the umask without changing it, even for a moment.
        EXPECT_EQ(::umask(umask), umask);
    }
    ::umask(mask);
}

TEST(BitmapFileTest, SaveThroughSymbolicLinkReplacesTargetAndKeepsLink)
{
    TempFolder folder;
    writeFileBytes(folder.file("target.bmp"), {9, 9});
    // The link holds a relative name, which counts from the link's folder and not from the working
    // folder. A save that resolved it from the wrong place would miss the target.
    std::filesystem::create_symlink("target.bmp", folder.file("link.bmp"));
    const Picture picture = randomPicture(3, 1, 51);
    saveBitmapFile(picture, folder.file("link.bmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.bmp")));
    EXPECT_EQ(readFileBytes(folder.file("target.bmp")), bitmapBytes(picture));
    // Exactly these two names may remain: the link was not turned into a file, and no temporary
    // file stays beside the target.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.bmp", "target.bmp"}));
}

struct CreateFailureCase
{
    std::string name;
    std::string path;
};

// Failure messages name the row.
void PrintTo(const CreateFailureCase &row, std::ostream *out)
{
    *out << row.name;
}

class CreateFailureTest : public testing::TestWithParam<CreateFailureCase>
{};

// Both the folder and its subfolder are checked after the failure, since a temporary file could
// have been left in either one.
TEST_P(CreateFailureTest, NamesTheFileAndLeavesFolderAlone)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("subfolder"));
    const std::string path = folder.file(GetParam().path);
    EXPECT_EQ(failureOf([&] { saveBitmapFile(randomPicture(2, 2, 52), path); }),
              cannotCreate(path));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"subfolder"});
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("subfolder")));
}

// ExistingFolder and TrailingSlash name the same folder in two ways. Neither may be replaced by a
// file, and the message keeps the slash where it was given.
INSTANTIATE_TEST_SUITE_P(Files, CreateFailureTest,
                         testing::Values(CreateFailureCase{"MissingFolder", "missing/new.bmp"},
                                         CreateFailureCase{"ExistingFolder", "subfolder"},
                                         CreateFailureCase{"TrailingSlash", "subfolder/"}),
                         [](const auto &row) { return row.param.name; });

// The folder takes new files, so only the file's own permissions forbid the save. The superuser
// may write any file, so the save runs as nobody in a child process.
TEST(BitmapFileTest, ReadOnlyFileIsNotReplaced)
{
    TempFolder folder;
    // Everyone may write to the folder, so the unprivileged child could create and rename files
    // there. Without this the save might fail because of the folder, and the file's own mode would
    // go untested.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const std::string name = folder.file("locked.bmp");
    writeFileBytes(name, {1, 2, 3});
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    const std::string message = inChildProcess([&] {
        // If the change of user fails, this text comes back in place of the save's message and
        // fails the comparison below, so the test cannot pass while still running as the
        // superuser.
        if (!becomeUnprivileged()) {
            return std::string("cannot become an ordinary user");
        }
        return failureOf([&] { saveBitmapFile(randomPicture(2, 2, 53), name); });
    });
    EXPECT_EQ(message, cannotCreate(name));
    EXPECT_EQ(readFileBytes(name), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"locked.bmp"});
}

// A disk that fills up half way through, imitated with a file size limit: the write fails, the
// old file is untouched and the temporary file is gone.
TEST(BitmapFileTest, FailedWriteKeepsOldFileAndRemovesTemporary)
{
    TempFolder folder;
    const std::string name = folder.file("picture.bmp");
    const std::vector<std::uint8_t> old = bitmapBytes(randomPicture(4, 4, 54));
    writeFileBytes(name, old);

    // The old file, 4 by 4 pixels, is written before the limit is set. The new picture has 10000
    // pixels, enough to pass 4096 bytes at a byte or more for each, so the save is stopped part of
    // the way through.
    constexpr rlim_t kLimit = 4096;
    struct sigaction ignore
    {};
    // Passing the limit raises SIGXFSZ, whose default action would end the test program. Ignored,
    // it leaves write to fail with EFBIG, which the save can report like a full disk.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction
    {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    rlimit previousLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // could not raise it again afterwards.
    rlimit small = previousLimit;
    small.rlim_cur = kLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    // The message is kept and the limit and signal action are put back before anything is checked,
    // since the limit holds for the whole process and could also stop test output that goes to a
    // file.
    const std::string message =
        failureOf([&] { saveBitmapFile(randomPicture(100, 100, 55), name); });

    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);
    EXPECT_EQ(message, kWriteError);
    EXPECT_EQ(readFileBytes(name), old);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"picture.bmp"});
}

} // namespace
