/*
 * Turns the way a recording stopped, or the error that kept it from being saved, into the text the
 * user reads. The state selects a stop message and fills in its limit or failure text, while a
 * failed save gets the picture error's own message, followed by the system's reason when its error
 * number is in the table. Both paths translate at the moment of the call, so the constants hold
 * only source strings marked for translation.
 */
#include "windows/RecordingMessages.h"

#include "files/TranslatedMessage.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "recording/RecordingLimits.h"

#include <QCoreApplication>
#include <cerrno>
#include <utility>

namespace {

const char *const kStoppedTooLong =
    QT_TRANSLATE_NOOP("RecordingMessages", "録画の長さが上限の%1分に達したので、録画を止めました");
const char *const kStoppedTooLarge = QT_TRANSLATE_NOOP(
    "RecordingMessages", "録画の大きさが上限の%1 MBに達したので、録画を止めました");
const char *const kStoppedEncoderBehind = QT_TRANSLATE_NOOP(
    "RecordingMessages", "録画の圧縮が流血の速さに追いつかないので、録画を止めました");
const char *const kStoppedPictureResized =
    QT_TRANSLATE_NOOP("RecordingMessages", "画像の大きさが変わったので、録画を止めました");
// The failure's message follows.
const char *const kStoppedFailed = QT_TRANSLATE_NOOP("RecordingMessages", "録画を止めました: %1");
// The failure's message, then the system's reason.
const char *const kWithReason = QT_TRANSLATE_NOOP("RecordingMessages", "%1: %2");

// The division by this drops any remainder: a limit of 1,610,612,736 bytes reads as 1536, and one
// below 1,048,576 bytes would read as 0.
constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

// What the C library says for the errors a save meets, in its Japanese translation, translated as
// the rest of the program's texts, whatever the system's locale says.
const std::pair<int, const char *> kReasons[] = {
    {EACCES, QT_TRANSLATE_NOOP("RecordingMessages", "許可がありません")},
    {EPERM, QT_TRANSLATE_NOOP("RecordingMessages", "許可されていない操作です")},
    {EROFS, QT_TRANSLATE_NOOP("RecordingMessages", "読み込み専用ファイルシステムです")},
    {ENOSPC, QT_TRANSLATE_NOOP("RecordingMessages", "デバイスに空き領域がありません")},
    {EDQUOT, QT_TRANSLATE_NOOP("RecordingMessages", "ディスク使用量制限を超過しました")},
    {EFBIG, QT_TRANSLATE_NOOP("RecordingMessages", "ファイルが大きすぎます")},
    {ENOENT,
     QT_TRANSLATE_NOOP("RecordingMessages", "そのようなファイルやディレクトリはありません")},
    {ENOTDIR, QT_TRANSLATE_NOOP("RecordingMessages", "ディレクトリではありません")},
    {EISDIR, QT_TRANSLATE_NOOP("RecordingMessages", "ディレクトリです")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("RecordingMessages", "ファイル名が長すぎます")},
    {ELOOP, QT_TRANSLATE_NOOP("RecordingMessages", "シンボリックリンクの階層が多すぎます")},
    {EIO, QT_TRANSLATE_NOOP("RecordingMessages", "入力/出力エラーです")},
    {EMFILE, QT_TRANSLATE_NOOP("RecordingMessages", "ファイルを開きすぎです")},
    {ETXTBSY, QT_TRANSLATE_NOOP("RecordingMessages", "テキストファイルがビジー状態です")},
};

// The context has to match the one in the QT_TRANSLATE_NOOP marks above; with another, the lookup
// finds nothing and the Japanese source text is shown.
QString text(const char *source)
{
    return QCoreApplication::translate("RecordingMessages", source);
}

// A number outside the table, 0 included, gives an empty string, which tells saveFailureMessage to
// leave the reason out.
QString reasonOf(int systemError)
{
    for (const auto &[error, reason] : kReasons) {
        if (error == systemError) {
            return text(reason);
        }
    }
    return {};
}

} // namespace

// The failure text is used for Failed alone. A recording still running gives an empty string.
QString stopMessage(RecordingState state, std::uint64_t maxFileBytes, const QString &failure)
{
    switch (state) {
    case RecordingState::StoppedTooLong:
        // The count goes in unconverted, so the constant must be in the minutes that the text
        // names.
        return text(kStoppedTooLong).arg(kLongestRecording.count());
    case RecordingState::StoppedTooLarge:
        return text(kStoppedTooLarge).arg(maxFileBytes / kMebibyte);
    case RecordingState::StoppedEncoderBehind:
        return text(kStoppedEncoderBehind);
    case RecordingState::StoppedPictureResized:
        return text(kStoppedPictureResized);
    case RecordingState::Failed:
        return text(kStoppedFailed).arg(failure);
    case RecordingState::Recording:
        break;
    }
    return {};
}

QString saveFailureMessage(const PictureError &error)
{
    const QString message = translatedMessage(error);
    const QString reason = reasonOf(error.systemError());
    if (reason.isEmpty()) {
        return message;
    }
    // Both values go in with one call, so a "%2" inside the message, from a file name perhaps,
    // stays as it is; chained calls would replace it with the reason.
    return text(kWithReason).arg(message, reason);
}
