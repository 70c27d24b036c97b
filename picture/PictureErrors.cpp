/*
 * Builds the exceptions that a failed load or save throws, each from a fixed Japanese pattern and
 * the values for its markers. The functions at the end choose the pattern and the order of the
 * fills, and the PictureError constructor runs messageOf() over them with the patterns as they
 * stand to get what(). The parts stay in the exception, so messageOf() can run again later with a
 * patternOf that translates. Nothing here throws on purpose: the errors are returned, and the
 * caller throws them.
 */
#include "picture/PictureErrors.h"

#include "core/MessageText.h"
#include "core/Translatable.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The patterns keep a single %s where the file name goes.
constexpr const char *kCannotOpen = VRELL_TRANSLATABLE("PictureErrors", "ファイル %s は開けません");
constexpr const char *kInvalidBitmap =
    VRELL_TRANSLATABLE("PictureErrors", "ビットマップイメージが不正です");
constexpr const char *kReadError =
    VRELL_TRANSLATABLE("PictureErrors", "ストリームからの読み込みエラー");
constexpr const char *kCannotCreate =
    VRELL_TRANSLATABLE("PictureErrors", "ファイル %s を作成できません");
constexpr const char *kWriteError =
    VRELL_TRANSLATABLE("PictureErrors", "ストリームへの書き込みエラー");
constexpr const char *kCannotReadImage =
    VRELL_TRANSLATABLE("PictureErrors", "画像 %s を読み込めません");
constexpr const char *kPictureTooLong = VRELL_TRANSLATABLE(
    "PictureErrors", "画像 %s は大きすぎて開けません: 一辺は %d ピクセルまでです");
// The system's message for ENOMEM as the C library says it in Japanese, whatever the locale.
constexpr const char *kOutOfMemory = VRELL_TRANSLATABLE("PictureErrors", "メモリを確保できません");
constexpr const char *kTooLongToRead = VRELL_TRANSLATABLE(
    "PictureErrors", "画像 %s は読み込みに時間がかかりすぎるので、読み込みをやめました");
// The %f here and the %f and %w below are plain markers replaced by text, not printf conversions.
constexpr const char *kUnsupportedFormat =
    VRELL_TRANSLATABLE("PictureErrors", "画像 %s の形式 (%f) には対応していません");
constexpr const char *kCannotSaveAs = VRELL_TRANSLATABLE(
    "PictureErrors", "ファイル %s は %f の形式では保存できません。保存できる形式: %w");
constexpr const char *kPictureTooLarge = VRELL_TRANSLATABLE(
    "PictureErrors", "画像 %s は大きすぎて開けません: 空いているメモリに収まりません");

// Serves the patterns whose only marker is %s, so the order of fills does not matter here.
PictureError withFileName(const char *pattern, const std::string &fileName, int systemError = 0)
{
    return PictureError({MessagePart{pattern, {{"%s", fileName}}}}, systemError);
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const char *const kFormatSeparator = VRELL_TRANSLATABLE("PictureErrors", "、");

// The base class is initialised before the members, so the message is built while parts is still
// full; only then is parts moved into parts_.
PictureError::PictureError(std::vector<MessagePart> parts, int systemError)
    : std::runtime_error(
          messageOf(parts, [](const char *pattern) { return std::string(pattern); })),
      parts_(std::move(parts)), systemError_(systemError)
{}

std::string messageOf(const std::vector<MessagePart> &parts,
                      const std::function<std::string(const char *pattern)> &patternOf)
{
    std::string message;
    for (const MessagePart &part : parts) {
        // The pattern is looked up before anything is filled in, because a translation can be
        // found only for the unfilled text.
        std::string text = patternOf(part.pattern);
        for (const auto &[marker, value] : part.fills) {
            // Each fill works on the result of the one before. With "%f" as "MNG" first and "%s"
            // as "a%f.mng" second, the name's own %f comes in after that marker's turn and stays
            // as it is.
            text = filledIn(text, marker, value);
        }
        // Parts are joined with nothing between them; no parts give an empty message.
        message += text;
    }
    return message;
}

PictureError cannotOpenError(const std::string &fileName)
{
    return withFileName(kCannotOpen, fileName);
}

// PictureLimits::check() also throws this for a side that is too long, where checkPicture() uses
// pictureTooLongError().
PictureError invalidBitmapError()
{
    return PictureError({MessagePart{kInvalidBitmap}});
}

PictureError readError()
{
    return PictureError({MessagePart{kReadError}});
}

PictureError cannotCreateError(const std::string &fileName, int systemError)
{
    return withFileName(kCannotCreate, fileName, systemError);
}

PictureError writeError(int systemError)
{
    return PictureError({MessagePart{kWriteError}}, systemError);
}

PictureError cannotReadImageError(const std::string &fileName)
{
    return withFileName(kCannotReadImage, fileName);
}

PictureError pictureTooLongError(const std::string &fileName, std::int64_t maxSide)
{
    // The number goes in first: a file name may hold a "%d" of its own.
    return PictureError(
        {MessagePart{kPictureTooLong, {{"%d", std::to_string(maxSide)}, {"%s", fileName}}}});
}

PictureError pictureTooLargeError(const std::string &fileName)
{
    return withFileName(kPictureTooLarge, fileName);
}

PictureError tooLongToReadError(const std::string &fileName)
{
    return withFileName(kTooLongToRead, fileName);
}

PictureError unsupportedFormatError(const std::string &fileName, const std::string &formatName)
{
    // The format's name goes in first: a file name may hold a "%f" of its own.
    return PictureError({MessagePart{kUnsupportedFormat, {{"%f", formatName}, {"%s", fileName}}}});
}

PictureError cannotSaveAsError(const std::string &fileName, const std::string &formatName,
                               const std::string &writableFormats)
{
    // The formats go in first: a file name may hold a "%f" or "%w" of its own.
    return PictureError({MessagePart{
        kCannotSaveAs, {{"%f", formatName}, {"%w", writableFormats}, {"%s", fileName}}}});
}

PictureError outOfMemoryError()
{
    return PictureError({MessagePart{kOutOfMemory}});
}
