#include "capture/CaptureErrors.h"

#include "core/MessageText.h"

#include <string_view>

namespace {

constexpr std::string_view kCannotCapture = "画面を取り込めませんでした: ";
// The patterns keep a single %s or %d where the detail goes.
constexpr std::string_view kNoScreenToRead = "表示の仕組み %s には読み取れる画面がありません";
constexpr std::string_view kScreenNotGiven = "X サーバーが画面の内容を渡しませんでした";
constexpr std::string_view kNoPortal =
    "デスクトップポータル (org.freedesktop.portal.Screenshot) が見つかりません";
constexpr std::string_view kRefused = "画面の取り込みが許可されませんでした";
constexpr std::string_view kPortalFailed = "デスクトップポータルが画面を取り込めませんでした";
constexpr std::string_view kNotAFile = "デスクトップポータルの返した %s はファイルではありません";
constexpr std::string_view kScreenTooLong = "画面が大きすぎます: 一辺は %d ピクセルまでです";
constexpr std::string_view kScreenTooLarge = "画面が大きすぎて、空いているメモリに収まりません";
constexpr std::string_view kNoAnswer = "デスクトップポータルが応答しません";
constexpr std::string_view kLayout =
    "デスクトップポータルの画像の大きさ %s が、画面の並びの大きさ %s と合いません";

PictureError cannotCapture(std::string_view reason)
{
    return PictureError(std::string(kCannotCapture).append(reason));
}

} // namespace

PictureError noScreenToReadError(const std::string &platformName)
{
    return cannotCapture(filledIn(kNoScreenToRead, "%s", platformName));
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
    return cannotCapture(filledIn(kNotAFile, "%s", uri));
}

PictureError screenTooLongError(std::int64_t maxSide)
{
    return cannotCapture(filledIn(kScreenTooLong, "%d", std::to_string(maxSide)));
}

PictureError screenTooLargeError()
{
    return cannotCapture(kScreenTooLarge);
}

PictureError screenshotUnreadableError(const std::string &reason)
{
    return cannotCapture(reason);
}

PictureError noPortalAnswerError()
{
    return cannotCapture(kNoAnswer);
}

PictureError screenshotLayoutError(int width, int height, int layoutWidth, int layoutHeight)
{
    const auto size = [](int w, int h) { return std::to_string(w) + " x " + std::to_string(h); };
    return cannotCapture(filledIn(filledIn(kLayout, "%s", size(width, height)), "%s",
                                  size(layoutWidth, layoutHeight)));
}
