/*
 * Builds the errors for pictures a recording refuses.
 */
#include "recording/RecordingState.h"

#include "core/Translatable.h"

#include <string>

namespace {

constexpr const char *kCannotRecordEmpty =
    VRELL_TRANSLATABLE("PictureErrors", "空の画像は録画できません");
constexpr const char *kRecordingTooLongSide = VRELL_TRANSLATABLE(
    "PictureErrors", "画像が大きすぎて録画できません: 一辺は %d ピクセルまでです");

} // namespace

PictureError cannotRecordEmptyError()
{
    return PictureError({MessagePart{kCannotRecordEmpty}});
}

PictureError recordingTooLongSideError(int maxSide)
{
    // The number travels beside the text, paired with its %d, so the text stays the constant
    // marked for translation.
    return PictureError({MessagePart{kRecordingTooLongSide, {{"%d", std::to_string(maxSide)}}}});
}
