#include "picture/PictureErrors.h"

#include "core/MessageText.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The patterns keep a single %s where the file name goes.
constexpr std::string_view kCannotOpen = "ファイル %s は開けません";
constexpr std::string_view kInvalidBitmap = "ビットマップイメージが不正です";
constexpr std::string_view kReadError = "ストリームからの読み込みエラー";
constexpr std::string_view kCannotCreate = "ファイル %s を作成できません";
constexpr std::string_view kWriteError = "ストリームへの書き込みエラー";
constexpr std::string_view kCannotReadImage = "画像 %s を読み込めません";
constexpr std::string_view kPictureTooLong =
    "画像 %s は大きすぎて開けません: 一辺は %d ピクセルまでです";
// The system's message for ENOMEM as the C library says it in Japanese, whatever the locale.
constexpr std::string_view kOutOfMemory = "メモリを確保できません";
constexpr std::string_view kTooLongToRead =
    "画像 %s は読み込みに時間がかかりすぎるので、読み込みをやめました";
constexpr std::string_view kUnsupportedFormat = "画像 %s の形式 (%f) には対応していません";
constexpr std::string_view kCannotSaveAs =
    "ファイル %s は %f の形式では保存できません。保存できる形式: %w";
constexpr std::string_view kPictureTooLarge =
    "画像 %s は大きすぎて開けません: 空いているメモリに収まりません";

std::string withFileName(std::string_view pattern, const std::string &fileName)
{
    return filledIn(pattern, "%s", fileName);
}

} // namespace

PictureError cannotOpenError(const std::string &fileName)
{
    return PictureError(withFileName(kCannotOpen, fileName));
}

PictureError invalidBitmapError()
{
    return PictureError(std::string(kInvalidBitmap));
}

PictureError readError()
{
    return PictureError(std::string(kReadError));
}

PictureError cannotCreateError(const std::string &fileName, int systemError)
{
    return PictureError(withFileName(kCannotCreate, fileName), systemError);
}

PictureError writeError(int systemError)
{
    return PictureError(std::string(kWriteError), systemError);
}

PictureError cannotReadImageError(const std::string &fileName)
{
    return PictureError(withFileName(kCannotReadImage, fileName));
}

PictureError pictureTooLongError(const std::string &fileName, std::int64_t maxSide)
{
    // The number goes in first: a file name may hold a "%d" of its own.
    return PictureError(
        withFileName(filledIn(kPictureTooLong, "%d", std::to_string(maxSide)), fileName));
}

PictureError pictureTooLargeError(const std::string &fileName)
{
    return PictureError(withFileName(kPictureTooLarge, fileName));
}

PictureError tooLongToReadError(const std::string &fileName)
{
    return PictureError(withFileName(kTooLongToRead, fileName));
}

PictureError unsupportedFormatError(const std::string &fileName, const std::string &formatName)
{
    // The format's name goes in first: a file name may hold a "%f" of its own.
    return PictureError(withFileName(filledIn(kUnsupportedFormat, "%f", formatName), fileName));
}

PictureError cannotSaveAsError(const std::string &fileName, const std::string &formatName,
                               const std::string &writableFormats)
{
    // The formats go in first: a file name may hold a "%f" or "%w" of its own.
    return PictureError(withFileName(
        filledIn(filledIn(kCannotSaveAs, "%f", formatName), "%w", writableFormats), fileName));
}

PictureError outOfMemoryError()
{
    return PictureError(std::string(kOutOfMemory));
}
