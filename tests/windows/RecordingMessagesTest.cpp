// What the user reads when a recording stopped by itself, and when its save failed.

#include "windows/RecordingMessages.h"

#include "picture/PictureErrors.h"
#include "tests/support/RowName.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

struct StopMessageCase
{
    std::string name;
    RecordingState state;
    // The whole expected text in UTF-8, compared exactly; empty where the state has nothing to
    // report.
    std::string message;
    // What failed, for Failed.
    std::string failure = {};
};

// GoogleTest finds this overload through the row's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const StopMessageCase &row, std::ostream *out)
{
    *out << row.name;
}

class StopMessageTest : public testing::TestWithParam<StopMessageCase>
{};

// 512 shifted left by 20 bits is 536,870,912 bytes, which the TooLarge row expects to read as 512
// MB. The limit and the number in that row must change together.
constexpr std::uint64_t kFileLimit = std::uint64_t{512} << 20;

TEST_P(StopMessageTest, SaysWhyTheRecordingStopped)
{
    // Every row passes the same limit and its own failure text, which is empty unless the row sets
    // it.
    EXPECT_EQ(stopMessage(GetParam().state, kFileLimit, QString::fromStdString(GetParam().failure))
                  .toStdString(),
              GetParam().message);
}

// StillRecording pins that a recording which has not stopped yields an empty message. The Failed
// row gives its reason twice: once as input, and once after the prefix and colon in the expected
// text.
INSTANTIATE_TEST_SUITE_P(
    States, StopMessageTest,
    testing::Values(StopMessageCase{"TooLong", RecordingState::StoppedTooLong,
                                    "録画の長さが上限の30分に達したので、録画を止めました"},
                    StopMessageCase{"TooLarge", RecordingState::StoppedTooLarge,
                                    "録画の大きさが上限の512 MBに達したので、録画を止めました"},
                    StopMessageCase{"EncoderBehind", RecordingState::StoppedEncoderBehind,
                                    "録画の圧縮が流血の速さに追いつかないので、録画を止めました"},
                    StopMessageCase{"PictureResized", RecordingState::StoppedPictureResized,
                                    "画像の大きさが変わったので、録画を止めました"},
                    StopMessageCase{"StillRecording", RecordingState::Recording, ""},
                    StopMessageCase{"FailedSaysWhatFailed", RecordingState::Failed,
                                    "録画を止めました: メモリを確保できません",
                                    "メモリを確保できません"}),
    RowName());

struct SaveFailureCase
{
    std::string name;
    // Built by the same helpers for each row: cannotCreateError takes a path and an errno value,
    // writeError an errno value or nothing.
    PictureError error;
    std::string message;
};

void PrintTo(const SaveFailureCase &row, std::ostream *out)
{
    *out << row.name;
}

class SaveFailureMessageTest : public testing::TestWithParam<SaveFailureCase>
{};

TEST_P(SaveFailureMessageTest, SaysWhatFailedAndWhy)
{
    EXPECT_EQ(saveFailureMessage(GetParam().error).toStdString(), GetParam().message);
}

// The first four rows expect the failure, a colon and the reason for the errno value, so EACCES
// and EROFS differ only after the colon. The last two expect the bare failure with no dangling
// colon: one has no errno value, the other has EXDEV, for which no wording is expected.
INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailureMessageTest,
    testing::Values(
        SaveFailureCase{"ReadOnlyFolder", cannotCreateError("/x/a.webp", EACCES),
                        "ファイル /x/a.webp を作成できません: 許可がありません"},
        SaveFailureCase{"ReadOnlyFileSystem", cannotCreateError("/x/a.webp", EROFS),
                        "ファイル /x/a.webp を作成できません: 読み込み専用ファイルシステムです"},
        SaveFailureCase{"FullDisk", writeError(ENOSPC),
                        "ストリームへの書き込みエラー: デバイスに空き領域がありません"},
        SaveFailureCase{"FileSizeLimit", writeError(EFBIG),
                        "ストリームへの書き込みエラー: ファイルが大きすぎます"},
        SaveFailureCase{"NoReasonGiven", writeError(), "ストリームへの書き込みエラー"},
        SaveFailureCase{"AReasonWithoutWords", writeError(EXDEV), "ストリームへの書き込みエラー"}),
    RowName());

} // namespace
