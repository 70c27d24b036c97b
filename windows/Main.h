#pragma once

#include "engine/ClockRandom.h"
#include "engine/CutEngine.h"
#include "picture/Picture.h"
#include "sound/SoundEffects.h"
#include "windows/ErrorGuard.h"
#include "windows/FixedFrame.h"
#include "windows/KnifeCursors.h"
#include "windows/ScaledPaintTarget.h"

#include <QList>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AnimationBytes;
class BleedRecording;
class FileDialog;
class PictureLoad;
class QColorDialog;
class QDialog;
class QTimer;
class PaintTarget;
class RandomSource;
class ScreenCapture;
class TfrmDesktop;
class WindowCanvas;

namespace Ui {
class TfrmMain;
}

// The main window. It owns the picture, the cut-point store with the bleed settings (in the cut
// engine), the bleeding timer and the random source, and binds the window's events to its handlers.
// The handlers are thin: they hand points and ticks to the engine, which paints through the
// window's canvas and the picture.
class TfrmMain : public QMainWindow, private CutWindow
{
    Q_OBJECT

public:
    // The two frames the window switches between. bsSizeable: resizable, and the picture follows
    // the client area. bsSingle: a fixed frame around the picture, which keeps its own size.
    enum class BorderStyle
    {
        bsSizeable,
        bsSingle,
    };

    // random replaces the clock-seeded source when given (tests script it); it must outlive the
    // window.
    explicit TfrmMain(RandomSource *random = nullptr, QWidget *parent = nullptr);
    ~TfrmMain() override;

    void FormCreate();
    void FormMouseDown(int x, int y);
    void FormMouseMove(int x, int y);
    void FormMouseUp();
    void FormPaint();
    void FormResize();
    void tmVrellTimer();

    void mnNewClick();
    void mnOpenClick();
    void mnDesktopClick();
    void mnSaveClick();
    void mnRecordClick();
    void mnExitClick();
    void mnCopyClick();
    void mnPasteClick();
    void mnColorClick();
    void mnVolumeClick();
    void mnSoundClick();
    void mnContentsClick();
    void mnAboutClick();

    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    // The client area is the area below the menu bar; its coordinates are picture coordinates.
    QSize clientSize() const;
    // Sizes the window so that the client area gets this size, as near as the window system allows
    // and as far as the screen's free area holds the window.
    void setClientSize(QSize size);
    // Fills the client area with white and runs FormPaint before returning; nothing while hidden.
    void repaintNow();

    Picture &picture() { return *bmpPicture; }
    CutEngine &engine() { return engine_; }
    SoundEffects &sound() { return sound_; }
    WindowCanvas *canvas() const;
    const KnifeCursors &knifeCursors() const { return knives_; }

    // Runs a modal dialog and returns its result, as QDialog::exec() does. Tests answer the colour
    // dialog through one instead of a user; without one, the dialog runs as usual.
    using DialogRunner = std::function<int(QDialog &dialog)>;
    void setColorDialogRunner(DialogRunner runner) { colorDialogRunner_ = std::move(runner); }

    // File commands: Open and Save run these dialogs, made when first needed unless tests put
    // scripted ones in their place first (those stay the tests'); so does the end of a recording.
    void setFileDialogs(FileDialog *open, FileDialog *save);
    void setRecordingDialog(FileDialog *dialog) { dlgRecording = dialog; }
    // Asks the user a question in a modal box whose one button acts and the other cancels; tests
    // answer through one instead.
    using Question = std::function<bool(const QString &question)>;
    void setQuestion(Question question) { question_ = std::move(question); }
    // Whether the bleeding is being recorded.
    bool isRecording() const { return recording_ != nullptr; }
    // Runs on a recording's encoding thread before each frame is encoded; tests hold the encoder
    // back, or make a frame fail, with it.
    void setBeforeEachRecordedFrame(std::function<void()> work)
    {
        beforeEachRecordedFrame_ = std::move(work);
    }
    // Open's steps after its dialog, for a picture file dropped onto the window.
    void openDroppedPicture(const QString &fileName);
    // The same under the error guard, for a picture named on the command line: a file that
    // cannot be opened gives Open's message, and the picture stays as it was.
    void openGivenPicture(const QString &fileName)
    {
        handle([this, fileName] { openDroppedPicture(fileName); });
    }
    // Whether a picture being opened is still being read (by the decoding helper): the window
    // goes on meanwhile, bleeding included.
    bool isLoadingPicture() const { return pendingLoad_ != nullptr; }
    // The desktop command: whether the screen is being captured, and the full-screen window in
    // which the desktop is cut, null while the main window is shown.
    bool isCapturingDesktop() const { return pendingCapture_ != nullptr; }
    TfrmDesktop *desktopView() const { return frmDesktop.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The largest outer size, frame left out, that the window's screen has room for.
    QSize largestOuterSize() const;
    // Moves a window of this outer size that would reach past the screen's free area back into it.
    void keepOnScreen(QSize outer);
    // Fits a fixed frame that reaches past the screen's free area to it again, once the frame's
    // margins are known.
    void fitFrameToScreen();
    // The client area that shows the whole picture at its scale.
    QSize pictureClientSize() const;
    void setKnife(Knife knife) override;
    void captureMouse() override;
    void startBleeding() override;
    void stopBleeding() override;

    void bindEvents();
    // Binds a canvas's mouse to the cutting handlers.
    void bindCutting(WindowCanvas *canvas);
    // Runs one handler under the error guard; what it painted shows at once, in one update, also
    // when it failed half way.
    template <typename Handler>
    void handle(Handler &&handler)
    {
        ErrorGuard::guard(std::forward<Handler>(handler));
        ErrorGuard::guard([this] { flushCanvas(); });
    }
    void flushCanvas();
    void fitOuterSize();

    std::unique_ptr<Ui::TfrmMain> ui;
    QTimer *tmVrell = nullptr;
    KnifeCursors knives_;
    ClockRandom clockRandom_;
    CutEngine engine_;
    std::unique_ptr<Picture> bmpPicture;
    BorderStyle borderStyle_ = BorderStyle::bsSizeable;
    // The frame's limits of the window's mode while the window is disabled and its frame held.
    FrameLimits heldFrame_;
    bool outerSizeFitted_ = false;
    // Settings, colour: the dialog is made when first needed and kept for the next time.
    QColorDialog *dlgColor = nullptr;
    DialogRunner colorDialogRunner_;
    // Settings, sound effects: the sound of the knife and the drips.
    SoundEffects sound_;
    // File commands (MainFileCommands.cpp).
    FileDialog &openDialog();
    FileDialog &saveDialog();
    void loadPicture(const QString &fileName);
    void startLoading(std::unique_ptr<PictureLoad> load);
    // Open's steps after its dialog, for a picture from elsewhere (the clipboard).
    void openPicture(std::unique_ptr<PictureLoad> load);
    // Open's steps once the picture has been read.
    void finishLoading();
    // Drops a picture still being read, and its helper.
    void cancelLoading();
    void showBusy(bool busy);
    FileDialog *dlgOpen = nullptr;
    FileDialog *dlgSave = nullptr;
    // The folders that Open and Save last used, remembered across runs; each dialog starts in its
    // own when first run.
    QString openFolder_;
    QString saveFolder_;
    bool openFolderGiven_ = false;
    bool saveFolderGiven_ = false;
    std::unique_ptr<PictureLoad> pendingLoad_;
    QTimer *busyDelay_ = nullptr;
    bool busyShown_ = false;
    // The desktop command (MainDesktopCommands.cpp).
    void finishCapture();
    void showDesktop(const QRect &geometry);
    void leaveDesktop();
    void saveFromDesktop();
    void showHiddenWindows();
    std::unique_ptr<ScreenCapture> pendingCapture_;
    std::unique_ptr<TfrmDesktop> frmDesktop;
    QList<QPointer<QWidget>> hiddenWindows_;
    // How many picture pixels a client pixel shows along each side
    // (pictureChangedOutsideEngine()), and the engine's picture target when that is more than one.
    qreal pictureScale_ = 1;
    ScaledPaintTarget scaledPicture_;
    // Edit commands (MainEditCommands.cpp): the clipboard.
    void updatePasteItem();
    // What Copy last put on the clipboard, while the clipboard still holds it.
    QPointer<const QMimeData> copied_;
    // Recording (MainRecordingCommands.cpp).
    FileDialog &recordingDialog();
    // Where the engine paints the picture: through the recording while there is one.
    PaintTarget *pictureTarget();
    // The picture was replaced (New, Open, a capture of the screen), resized with the window, or
    // its pixels changed other than through the engine's painting: the engine paints on it anew
    // and a recording takes it whole. A client pixel shows scale picture pixels along each side:
    // 1, or the screen's device pixel ratio for a capture of the screen, whose pixels are device
    // pixels.
    void pictureChangedOutsideEngine(qreal scale = 1);
    void recordTick();
    // Ends the recording and asks where to save it; stoppedBecause is what the user is told first
    // when it stopped by itself.
    void endRecording(const QString &stoppedBecause);
    // Saves a finished recording as the file the user named, in the format its suffix names;
    // false when the user cancelled the conversion. Throws PictureError.
    bool saveRecordingAs(const AnimationBytes &file, const QString &fileName);
    // A recording made into another format's file: given how to go on, the file or nothing.
    using Conversion = std::function<std::optional<std::vector<std::uint8_t>>(
        const std::function<bool(double done)> &goOn)>;
    // Runs conversion on a thread of its own while the window goes on, with its progress shown
    // under what; nothing when the user cancelled. Throws what conversion throws.
    std::optional<std::vector<std::uint8_t>> convertRecording(const QString &what,
                                                              const Conversion &conversion);
    void showRecordingInTitle();
    // Whether the user chose the button named answer, rather than cancelling.
    bool ask(const QString &question, const QString &answer);
    FileDialog *dlgRecording = nullptr;
    Question question_;
    std::function<void()> beforeEachRecordedFrame_;
    std::unique_ptr<BleedRecording> recording_;
};

// The main window, from before its creation handler runs until it is destroyed.
extern TfrmMain *frmMain;
