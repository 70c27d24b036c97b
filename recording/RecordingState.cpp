#include "recording/RecordingState.h"

#include <string_view>

namespace {

constexpr std::string_view kStoppedTooLong = "録画の長さが上限の%d分に達したので、録画を止めました";
constexpr std::string_view kStoppedEncoderBehind =
    "録画の圧縮が流血の速さに追いつかないので、録画を止めました";
constexpr std::string_view kStoppedPictureResized = "画像の大きさが変わったので、録画を止めました";
constexpr std::string_view kCannotRecordEmpty = "空の画像は録画できません";
constexpr std::string_view kRecordingTooLongSide =
    "画像が大きすぎて録画できません: 一辺は %d ピクセルまでです";
constexpr std::string_view kEncodingError = "録画を圧縮できません";

// The pattern with its single %d replaced by number.
std::string withNumber(std::string_view pattern, long number)
{
    std::string text(pattern);
    text.replace(text.find("%d"), 2, std::to_string(number));
    return text;
}

} // namespace

std::string stopMessage(RecordingState state)
{
    switch (state) {
    case RecordingState::StoppedTooLong:
        return withNumber(kStoppedTooLong, kLongestRecording.count());
    case RecordingState::StoppedEncoderBehind:
        return std::string(kStoppedEncoderBehind);
    case RecordingState::StoppedPictureResized:
        return std::string(kStoppedPictureResized);
    case RecordingState::Recording:
    case RecordingState::Failed:
        break;
    }
    return {};
}

PictureError cannotRecordEmptyError()
{
    return PictureError(std::string(kCannotRecordEmpty));
}

PictureError recordingTooLongSideError(int maxSide)
{
    return PictureError(withNumber(kRecordingTooLongSide, maxSide));
}

PictureError encodingError()
{
    return PictureError(std::string(kEncodingError));
}
