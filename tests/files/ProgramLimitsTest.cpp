// The limits the program applies to a picture it opens or previews.

#include "files/ProgramLimits.h"

#include "picture/Picture.h"
#include "picture/PictureErrors.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string kInvalid = "ビットマップイメージが不正です";
constexpr std::uint64_t kGiB = std::uint64_t{1024} * 1024 * 1024;

std::string failureOf(const PictureLimits &limits, std::int64_t width, std::int64_t height)
{
    try {
        limits.check(width, height);
    } catch (const PictureError &error) {
        return error.what();
    }
    return {};
}

TEST(ProgramLimits, CountTheWindowsCopyOfThePicture)
{
    // The largest square whose pixels fit once into what is usable of 4 GiB, but not twice.
    const PictureLimits limits = programPictureLimits(4 * kGiB);
    const std::uint64_t usable = PictureLimits::usableMemory(4 * kGiB);
    const std::int64_t onceOnly = 22000;
    ASSERT_LE(std::uint64_t{onceOnly * onceOnly * 4}, usable);
    ASSERT_GT(std::uint64_t{onceOnly * onceOnly * 4 * 2}, usable);
    EXPECT_EQ(failureOf(limits, onceOnly, onceOnly), std::string("メモリを確保できません"));
    EXPECT_EQ(failureOf(limits, 15000, 15000), "");
}

TEST(ProgramLimits, RefuseSidesNoWindowCanShow)
{
    const PictureLimits limits = programPictureLimits(PictureLimits::kUnlimitedBytes);
    EXPECT_EQ(failureOf(limits, 32767, 32767), "");
    EXPECT_EQ(failureOf(limits, 32768, 1), kInvalid);
    EXPECT_EQ(failureOf(limits, 1, 32768), kInvalid);
}

} // namespace
