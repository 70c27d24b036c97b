// A recording whose save fails loses nothing: the failure says what failed and, through the
// system's error number, why, and the same recording saves afterwards, whole. The failures are
// real: a folder an ordinary user may not write into, a file system that is full, a file size
// limit. Each is set up in a child process, which alone may change its user, mount a file system
// or take a limit.

#include "RecordingFixture.h"
#include "recording/RecordingFile.h"
#include "tests/support/InChildProcess.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using std::chrono::milliseconds;

enum class Obstacle
{
    ReadOnlyFolder,
    FullFileSystem,
    FileSizeLimit,
};

// The sizes the file is checked to exceed: a file system of 64 KiB, a limit of 16 KiB.
constexpr std::uintmax_t kFileSystemBytes = 64 * 1024;
constexpr rlim_t kFileSizeLimit = 16 * 1024;
constexpr mode_t kReadOnlyFolder = 0555;
constexpr mode_t kOpenFolder = 0755;

struct SaveFailureCase
{
    std::string name;
    Obstacle obstacle;
    // Whether the message is that the file cannot be made (naming it), or that writing failed.
    bool cannotCreate;
    int systemError;
};

void PrintTo(const SaveFailureCase &row, std::ostream *out)
{
    *out << row.name;
}

// In the child process: puts the obstacle in the way of a save into folder.
bool obstruct(Obstacle obstacle, const std::string &folder)
{
    switch (obstacle) {
    case Obstacle::ReadOnlyFolder:
        return ::chmod(folder.c_str(), kReadOnlyFolder) == 0 && becomeUnprivileged();
    case Obstacle::FullFileSystem:
        return mountPrivateTmpfs(folder, "size=" + std::to_string(kFileSystemBytes));
    case Obstacle::FileSizeLimit: {
        // Past the limit, the system ends the process unless the signal is ignored; the write then
        // fails instead.
        const rlimit limit{kFileSizeLimit, kFileSizeLimit};
        return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    }
    return false;
}

const std::string kNoObstacle = "the obstacle could not be set up";

class FailedSaveTest : public RecordingFixture, public testing::WithParamInterface<SaveFailureCase>
{};

TEST_P(FailedSaveTest, SaysWhyAndKeepsTheRecordingToSaveAgain)
{
    const SaveFailureCase &row = GetParam();
    // Noise, whose first frame is larger than the file system and the limit.
    picture = randomPicture(400, 300, 61);
    startRecording();
    cut(20, 380, 100, 5);
    tick(Drips::Move);
    tick(Drips::EveryOther);
    const milliseconds length = recording->length();
    const AnimationBytes file = recording->finish();
    ASSERT_GT(file.size(), kFileSystemBytes);

    const TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), kOpenFolder), 0);
    const std::string blocked = folder.file("blocked");
    std::filesystem::create_directory(blocked);
    const std::string fileName = blocked + "/bleeding.webp";
    const std::string outcome = inChildProcess([&] {
        if (!obstruct(row.obstacle, blocked)) {
            return kNoObstacle;
        }
        try {
            saveRecording(file, fileName);
        } catch (const PictureError &error) {
            return std::string(error.what()) + " / " + std::to_string(error.systemError());
        }
        return std::string("(no error)");
    });
    ::chmod(blocked.c_str(), kOpenFolder);
    if (outcome == kNoObstacle) {
        GTEST_SKIP() << kNoObstacle << " on this system";
    }

    const std::string message = row.cannotCreate ? cannotCreate(fileName) : kWriteError;
    EXPECT_EQ(outcome, message + " / " + std::to_string(row.systemError));
    EXPECT_TRUE(std::filesystem::is_empty(blocked));
    // The same recording saves afterwards, whole: every frame, for the recording's length. The
    // noise of the first frame is stored lossy, so the frames are not compared pixel by pixel.
    const std::string again = folder.file("again.webp");
    saveRecording(file, again);
    EXPECT_EQ(readFileBytes(again), bytesOf(file));
    const DecodedAnimation animation = decodeAnimation(readFileBytes(again));
    EXPECT_EQ(animation.frames.size(), noted.size());
    EXPECT_EQ(animation.length(), length);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, FailedSaveTest,
    testing::Values(SaveFailureCase{"ReadOnlyFolder", Obstacle::ReadOnlyFolder, true, EACCES},
                    SaveFailureCase{"FullFileSystem", Obstacle::FullFileSystem, false, ENOSPC},
                    SaveFailureCase{"FileSizeLimit", Obstacle::FileSizeLimit, false, EFBIG}),
    RowName());

} // namespace
