// A recording's file may take what Open's limits leave of the memory available, less what the
// recording holds besides (its copy of the picture and the updates waiting for the encoder), and
// never more than 512 MiB. Open keeps back 256 MiB and an eighth of what is available.

#include "recording/RecordingLimits.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
constexpr std::uint64_t kQueue = 64 * kMebibyte;
// A 1920 x 1080 picture of four bytes a pixel.
constexpr std::uint64_t kFullHdPicture = 1920ull * 1080ull * 4ull;

struct LimitCase
{
    std::string name;
    std::uint64_t available;
    std::uint64_t limit;
};

void PrintTo(const LimitCase &row, std::ostream *out)
{
    *out << row.name;
}

class RecordingLimitTest : public testing::TestWithParam<LimitCase>
{};

TEST_P(RecordingLimitTest, LeavesWhatOpenLeavesLessTheRecordingsOtherMemory)
{
    EXPECT_EQ(recordingFileLimit(1920, 1080, kQueue, GetParam().available), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(
    Memory, RecordingLimitTest,
    testing::Values(LimitCase{"PlentyOfMemory", 64 * 1024 * kMebibyte, 512 * kMebibyte},
                    LimitCase{"NoKnownLimit", PictureLimits::kUnlimitedBytes, 512 * kMebibyte},
                    // 768 MiB keeps back 256 + 96 MiB.
                    LimitCase{"TightMemory", 768 * kMebibyte,
                              (768 - 256 - 96) * kMebibyte - kQueue - kFullHdPicture},
                    // 300 MiB keeps back 256 + 37.5 MiB, which leaves less than the queue may hold.
                    LimitCase{"LessThanTheRecordingHoldsBesides", 300 * kMebibyte, 0}),
    RowName());

} // namespace
