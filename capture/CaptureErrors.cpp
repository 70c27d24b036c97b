/*
 * Builds the errors for a failed screen capture, each a list of message parts: a fixed opening,
 * then the reason. The public functions pick a reason pattern and its values, and all of them end
 * in the overload that takes a vector, which puts the opening in front. Patterns and values stay
 * separate in the parts rather than being joined into one string here.
 */
#include "capture/CaptureErrors.h"

#include "core/Translatable.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Ends in a colon and a space, so that the reason can follow directly.
constexpr const char *kCannotCapture =
    VRELL_TRANSLATABLE("PictureErrors", "画面を取り込めませんでした: ");
// The patterns keep a single %s or %d where the detail goes.
constexpr const char *kNoScreenToRead =
    VRELL_TRANSLATABLE("PictureErrors", "表示の仕組み %s には読み取れる画面がありません");
constexpr const char *kScreenNotGiven =
    VRELL_TRANSLATABLE("PictureErrors", "X サーバーが画面の内容を渡しませんでした");
constexpr const char *kNoPortal = VRELL_TRANSLATABLE(
    "PictureErrors", "デスクトップポータル (org.freedesktop.portal.Screenshot) が見つかりません");
constexpr const char *kRefused =
    VRELL_TRANSLATABLE("PictureErrors", "画面の取り込みが許可されませんでした");
constexpr const char *kPortalFailed =
    VRELL_TRANSLATABLE("PictureErrors", "デスクトップポータルが画面を取り込めませんでした");
constexpr const char *kNotAFile =
    VRELL_TRANSLATABLE("PictureErrors", "デスクトップポータルの返した %s はファイルではありません");
constexpr const char *kScreenTooLong =
    VRELL_TRANSLATABLE("PictureErrors", "画面が大きすぎます: 一辺は %d ピクセルまでです");
constexpr const char *kScreenTooLarge =
    VRELL_TRANSLATABLE("PictureErrors", "画面が大きすぎて、空いているメモリに収まりません");
constexpr const char *kNoAnswer =
    VRELL_TRANSLATABLE("PictureErrors", "デスクトップポータルが応答しません");
// Holds %s twice: first the screenshot's size, then the layout's.
constexpr const char *kLayout = VRELL_TRANSLATABLE(
    "PictureErrors",
    "デスクトップポータルの画像の大きさ %s が、画面の並びの大きさ %s と合いません");

PictureError cannotCapture(std::vector<MessagePart> reason)
{
    reason.insert(reason.begin(), MessagePart{kCannotCapture});
    return PictureError(std::move(reason));
}

PictureError cannotCapture(const char *reason)
{
    return cannotCapture({MessagePart{reason}});
}

// The marker must be spelt as in the pattern, %s or %d; the value is text either way, so numbers
// are converted by the caller.
PictureError cannotCapture(const char *reason, const char *marker, std::string value)
{
    return cannotCapture({MessagePart{reason, {{marker, std::move(value)}}}});
}

} // namespace

PictureError noScreenToReadError(const std::string &platformName)
{
    return cannotCapture(kNoScreenToRead, "%s", platformName);
}

PictureError screenNotGivenError()
{
    return cannotCapture(kScreenNotGiven);
}

PictureError noPortalError()
{
    return cannotCapture(kNoPortal);
}

PictureError captureRefusedError()
{
    return cannotCapture(kRefused);
}

PictureError portalFailedError()
{
    return cannotCapture(kPortalFailed);
}

PictureError notAFileError(const std::string &uri)
{
    return cannotCapture(kNotAFile, "%s", uri);
}

PictureError screenTooLongError(std::int64_t maxSide)
{
    return cannotCapture(kScreenTooLong, "%d", std::to_string(maxSide));
}

PictureError screenTooLargeError()
{
    return cannotCapture(kScreenTooLarge);
}

// Takes over the parts of the read's failure, with their values, so the user reads the opening
// followed by that failure's whole message.
PictureError screenshotUnreadableError(const PictureError &reason)
{
    return cannotCapture(reason.parts());
}

PictureError noPortalAnswerError()
{
    return cannotCapture(kNoAnswer);
}

PictureError screenshotLayoutError(int width, int height, int layoutWidth, int layoutHeight)
{
    // A width of 1920 and a height of 1080 give "1920 x 1080".
    const auto size = [](int w, int h) { return std::to_string(w) + " x " + std::to_string(h); };
    // Both entries have the same marker, so only their order tells the sizes apart; it must match
    // the order in kLayout.
    return cannotCapture({MessagePart{
        kLayout, {{"%s", size(width, height)}, {"%s", size(layoutWidth, layoutHeight)}}}});
}
