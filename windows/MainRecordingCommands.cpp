// File, Record: the bleeding recorded as an animated WebP while the window goes on, each tick a
// frame; the title tells that it records and for how long. A finished recording is kept until it
// is saved or the user throws it away: a failed save says why and asks again.

#include "core/BleedTick.h"
#include "core/Pixel.h"
#include "files/LocalFileName.h"
#include "files/PictureDialog.h"
#include "files/TranslatedMessage.h"
#include "picture/PictureErrors.h"
#include "recording/BleedRecording.h"
#include "recording/RecordingFile.h"
#include "ui_Main.h"
#include "video/RecordingVideo.h"
#include "windows/Main.h"
#include "windows/RecordingMessages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace {

const char *const kStart = QT_TRANSLATE_NOOP("TfrmMain", "録画を開始(&R)");
const char *const kStop = QT_TRANSLATE_NOOP("TfrmMain", "録画を停止(&R)");
const char *const kTitle = QT_TRANSLATE_NOOP("TfrmMain", "ゾルヴァン");
const char *const kRecordingTitle = QT_TRANSLATE_NOOP("TfrmMain", "ゾルヴァン - 録画中 %1:%2");
const char *const kFinishing = QT_TRANSLATE_NOOP("TfrmMain", "録画を仕上げています…");
const char *const kConvertingToMp4 =
    QT_TRANSLATE_NOOP("TfrmMain", "録画を MP4 動画に変換しています…");
const char *const kConvertingToGif =
    QT_TRANSLATE_NOOP("TfrmMain", "録画を GIF アニメーションに変換しています…");
// The formats a recording is saved in, by the suffix of its name.
const char *const kAnimationSuffix = "webp";
const char *const kVideoSuffix = "mp4";
const char *const kGifSuffix = "gif";
const char *const kRecordingFormats = "WebP、MP4、GIF";
// How often the window looks at a conversion's progress.
constexpr std::chrono::milliseconds kProgressPoll{20};
const char *const kDiscard = QT_TRANSLATE_NOOP("TfrmMain", "録画を保存せずに捨てますか?");
const char *const kDiscardButton = QT_TRANSLATE_NOOP("TfrmMain", "捨てる");
// Finishing a recording shows its progress once it has taken this long.
constexpr std::chrono::milliseconds kProgressDelay{300};
constexpr int kProgressSteps = 1000;

// The main window's progress dialogs: window-modal, so that the commands wait while the window
// goes on, and shown once the work has taken kProgressDelay.
void setUpProgress(QProgressDialog &progress)
{
    progress.setWindowTitle(QCoreApplication::translate("TfrmMain", kTitle));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(static_cast<int>(kProgressDelay.count()));
    progress.setValue(0);
}

// The work is done. Resetting also stops the timer that shows the dialog once its delay is over:
// a dialog of work already done would come up later, over the save dialog.
void endProgress(QProgressDialog &progress)
{
    progress.reset();
    progress.hide();
}

QString stopMessageOf(const BleedRecording &recording)
{
    const std::optional<PictureError> failure = recording.failure();
    return stopMessage(recording.state(), recording.maxFileBytes(),
                       failure ? translatedMessage(*failure) : QString());
}

} // namespace

void TfrmMain::mnRecordClick()
{
    if (recording_) {
        endRecording({});
        return;
    }
    // The picture as it is now is the first frame; from here on every tick is one more.
    RecordingSettings settings;
    settings.beforeEachFrame = beforeEachRecordedFrame_;
    recording_ = std::make_unique<BleedRecording>(*bmpPicture, std::move(settings));
    engine_.setPictureTarget(pictureTarget());
    ui->mnRecord->setText(tr(kStop));
    showRecordingInTitle();
    // The ticks are the recording's clock, also while nothing drips.
    if (!tmVrell->isActive()) {
        tmVrell->start();
    }
}

PaintTarget *TfrmMain::pictureTarget()
{
    PaintTarget *picture = recording_ ? &recording_->pictureTarget() : bmpPicture.get();
    if (pictureScale_ == 1) {
        return picture;
    }
    scaledPicture_.setTarget(picture, pictureScale_);
    return &scaledPicture_;
}

void TfrmMain::pictureChangedOutsideEngine(qreal scale)
{
    pictureScale_ = scale;
    if (recording_) {
        recording_->setPicture(*bmpPicture);
    }
    engine_.setPictureTarget(pictureTarget());
}

void TfrmMain::recordTick()
{
    if (!recording_) {
        return;
    }
    const RecordingState state = recording_->tick();
    if (state == RecordingState::Recording) {
        showRecordingInTitle();
        return;
    }
    // A recording that stopped by itself is ended once the tick is over: the save dialog is modal.
    const QString because = stopMessageOf(*recording_);
    QMetaObject::invokeMethod(
        this, [this, because] { handle([this, because] { endRecording(because); }); },
        Qt::QueuedConnection);
}

void TfrmMain::endRecording(const QString &stoppedBecause)
{
    if (!recording_) {
        return;
    }
    // The save dialog and the messages belong to the main window: a desktop being cut is left
    // first, its carving kept.
    leaveDesktop();
    const std::unique_ptr<BleedRecording> recording = std::move(recording_);
    engine_.setPictureTarget(pictureTarget());
    ui->mnRecord->setText(tr(kStart));
    setWindowTitle(tr(kTitle));
    if (!engine_.store.isDripping()) {
        tmVrell->stop();
    }
    if (!stoppedBecause.isEmpty()) {
        ErrorGuard::report(stoppedBecause);
    }

    // Encoding what is still waiting takes a while for a long recording of a large picture, the
    // first frame of a large photo seconds. The window goes on meanwhile, its bleeding included;
    // the progress dialog keeps the user's commands out until the file is done.
    QProgressDialog progress(tr(kFinishing), QString(), 0, kProgressSteps, this);
    setUpProgress(progress);
    const RecordingState stateBefore = recording->state();
    const AnimationBytes file = recording->finish([&progress](double done) {
        progress.setValue(static_cast<int>(done * kProgressSteps));
        QCoreApplication::processEvents();
    });
    endProgress(progress);
    // The file may have reached its byte limit, or a frame failed, while the last frames were
    // encoded.
    if (recording->state() != stateBefore) {
        ErrorGuard::report(stopMessageOf(*recording));
    }

    // The recording is the user's until it is saved or the user throws it away: a save that fails
    // says why and asks again where to save it.
    for (;;) {
        FileDialog &dialog = recordingDialog();
        if (dialog.execute()) {
            try {
                if (saveRecordingAs(file, dialog.fileName())) {
                    return;
                }
            } catch (const PictureError &error) {
                ErrorGuard::reportNow(saveFailureMessage(error));
            }
            continue;
        }
        if (ask(tr(kDiscard), tr(kDiscardButton))) {
            return;
        }
    }
}

bool TfrmMain::saveRecordingAs(const AnimationBytes &file, const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const std::string local = localFileName(fileName);
    if (suffix == QLatin1String(kAnimationSuffix)) {
        saveRecording(file, local);
        return true;
    }
    std::optional<std::vector<std::uint8_t>> converted;
    if (suffix == QLatin1String(kVideoSuffix)) {
        converted = convertRecording(tr(kConvertingToMp4),
                                     [&file](const std::function<bool(double)> &goOn) {
                                         return recordingAsMp4(file, goOn);
                                     });
    } else if (suffix == QLatin1String(kGifSuffix)) {
        // The bleed's colour and the white of a new picture keep their own entries of the
        // palette, whatever the picture's colours.
        const Pixel exact[] = {pixelFromColor(engine_.store.bleedColor), kWhitePixel};
        converted = convertRecording(tr(kConvertingToGif),
                                     [&file, &exact](const std::function<bool(double)> &goOn) {
                                         return recordingAsGif(file, exact, goOn);
                                     });
    } else {
        // Never one format under another's name.
        throw cannotSaveAsError(local, suffix.toUpper().toStdString(), kRecordingFormats);
    }
    if (!converted) {
        return false;
    }
    RecordingFile out(local, converted->size());
    out.write(*converted);
    out.commit();
    return true;
}

std::optional<std::vector<std::uint8_t>> TfrmMain::convertRecording(const QString &what,
                                                                    const Conversion &conversion)
{
    QProgressDialog progress(what, QProgressDialog::tr("Cancel"), 0, kProgressSteps, this);
    setUpProgress(progress);

    // The worker touches nothing of the window: it reads the recording, and hands back its
    // progress, the file it made or its failure.
    std::atomic<int> done = 0;
    std::atomic<bool> goOn = true;
    std::atomic<bool> finished = false;
    std::optional<std::vector<std::uint8_t>> converted;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            converted = conversion([&](double part) {
                done = static_cast<int>(part * kProgressSteps);
                return goOn.load();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });
    QEventLoop waiting;
    QTimer poll;
    poll.setInterval(kProgressPoll);
    connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (progress.wasCanceled()) {
            goOn = false;
        } else {
            progress.setValue(done);
        }
        if (finished) {
            waiting.quit();
        }
    });
    poll.start();
    waiting.exec();
    worker.join();
    endProgress(progress);
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!goOn) {
        return std::nullopt;
    }
    return converted;
}

void TfrmMain::showRecordingInTitle()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(recording_->length()).count();
    setWindowTitle(
        tr(kRecordingTitle).arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

FileDialog &TfrmMain::recordingDialog()
{
    if (!dlgRecording) {
        dlgRecording = new PictureDialog(PictureDialog::Purpose::SaveRecording, this);
    }
    return *dlgRecording;
}

bool TfrmMain::ask(const QString &question, const QString &answer)
{
    if (question_) {
        return question_(question);
    }
    // The answer that acts is named for what it does; the box's default, and Esc, act on nothing.
    QMessageBox box(QMessageBox::Question, tr(kTitle), question, QMessageBox::Cancel, this);
    QPushButton *act = box.addButton(answer, QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == act;
}
