#include "windows/RecordingMessages.h"

#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "recording/RecordingLimits.h"

#include <cerrno>
#include <utility>

namespace {

const char *const kStoppedTooLong = "録画の長さが上限の%1分に達したので、録画を止めました";
const char *const kStoppedTooLarge = "録画の大きさが上限の%1 MBに達したので、録画を止めました";
const char *const kStoppedEncoderBehind =
    "録画の圧縮が流血の速さに追いつかないので、録画を止めました";
const char *const kStoppedPictureResized = "画像の大きさが変わったので、録画を止めました";
// The failure's message follows.
const char *const kStoppedFailed = "録画を止めました: %1";
// The failure's message, then the system's reason.
const char *const kWithReason = "%1: %2";

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

// What the C library says for the errors a save meets, in its Japanese translation, whatever the
// locale: the whole interface is Japanese.
const std::pair<int, const char *> kReasons[] = {
    {EACCES, "許可がありません"},
    {EPERM, "許可されていない操作です"},
    {EROFS, "読み込み専用ファイルシステムです"},
    {ENOSPC, "デバイスに空き領域がありません"},
    {EDQUOT, "ディスク使用量制限を超過しました"},
    {EFBIG, "ファイルが大きすぎます"},
    {ENOENT, "そのようなファイルやディレクトリはありません"},
    {ENOTDIR, "ディレクトリではありません"},
    {EISDIR, "ディレクトリです"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ELOOP, "シンボリックリンクの階層が多すぎます"},
    {EIO, "入力/出力エラーです"},
    {EMFILE, "ファイルを開きすぎです"},
    {ETXTBSY, "テキストファイルがビジー状態です"},
};

QString reasonOf(int systemError)
{
    for (const auto &[error, reason] : kReasons) {
        if (error == systemError) {
            return QString::fromUtf8(reason);
        }
    }
    return {};
}

} // namespace

QString stopMessage(RecordingState state, std::uint64_t maxFileBytes, const QString &failure)
{
    switch (state) {
    case RecordingState::StoppedTooLong:
        return QString::fromUtf8(kStoppedTooLong).arg(kLongestRecording.count());
    case RecordingState::StoppedTooLarge:
        return QString::fromUtf8(kStoppedTooLarge).arg(maxFileBytes / kMebibyte);
    case RecordingState::StoppedEncoderBehind:
        return QString::fromUtf8(kStoppedEncoderBehind);
    case RecordingState::StoppedPictureResized:
        return QString::fromUtf8(kStoppedPictureResized);
    case RecordingState::Failed:
        return QString::fromUtf8(kStoppedFailed).arg(failure);
    case RecordingState::Recording:
        break;
    }
    return {};
}

QString saveFailureMessage(const PictureError &error)
{
    const QString message = QString::fromUtf8(error.what());
    const QString reason = reasonOf(error.systemError());
    if (reason.isEmpty()) {
        return message;
    }
    return QString::fromUtf8(kWithReason).arg(message, reason);
}
