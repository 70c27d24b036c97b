#include "recording/RecordingState.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kCannotRecordEmpty = "空の画像は録画できません";
constexpr std::string_view kRecordingTooLongSide =
    "画像が大きすぎて録画できません: 一辺は %d ピクセルまでです";
constexpr std::string_view kEncodingError = "録画を圧縮できません";

} // namespace

PictureError cannotRecordEmptyError()
{
    return PictureError(std::string(kCannotRecordEmpty));
}

PictureError recordingTooLongSideError(int maxSide)
{
    std::string text(kRecordingTooLongSide);
    text.replace(text.find("%d"), 2, std::to_string(maxSide));
    return PictureError(text);
}

PictureError encodingError()
{
    return PictureError(std::string(kEncodingError));
}
