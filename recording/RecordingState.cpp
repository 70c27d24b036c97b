#include "recording/RecordingState.h"

#include "core/MessageText.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kCannotRecordEmpty = "空の画像は録画できません";
constexpr std::string_view kRecordingTooLongSide =
    "画像が大きすぎて録画できません: 一辺は %d ピクセルまでです";

} // namespace

PictureError cannotRecordEmptyError()
{
    return PictureError(std::string(kCannotRecordEmpty));
}

PictureError recordingTooLongSideError(int maxSide)
{
    return PictureError(filledIn(kRecordingTooLongSide, "%d", std::to_string(maxSide)));
}
