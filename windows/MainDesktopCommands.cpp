// The File menu's desktop command: the screen under the main window becomes the picture, cut in a
// full-screen window that looks like the desktop itself, until the user leaves it for the main
// window, which keeps the carved capture, its drips still running.
#include "capture/ScreenCapture.h"
#include "files/FileDialog.h"
#include "files/ProgramLimits.h"
#include "ui_Main.h"
#include "windows/Desktop.h"
#include "windows/ErrorGuard.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QShortcut>

void TfrmMain::mnDesktopClick()
{
    // The same command leaves the desktop again.
    if (frmDesktop) {
        leaveDesktop();
        return;
    }
    if (pendingCapture_) {
        return;
    }
    // A recording holds frames of one size: it ends before the screen replaces the picture, and
    // the user is asked where to save it while the main window is still there.
    if (recording_) {
        endRecording({});
    }
    // A cut under way ends here: its window is about to go, and the next press starts afresh.
    if (engine_.store.isCutting) {
        engine_.FormMouseUp();
    }
    // Every window of the program goes, so that the capture shows what lies under them. Only the
    // main window's screen is captured and covered; the other screens stay as they are.
    QList<QWidget *> shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            shown.append(window);
        }
    }
    pendingCapture_ = std::make_unique<ScreenCapture>(screen(), shown, programPictureLimits());
    hiddenWindows_.clear();
    for (QWidget *window : shown) {
        hiddenWindows_.append(window);
    }
    connect(pendingCapture_.get(), &ScreenCapture::finished, this,
            [this] { handle([this] { finishCapture(); }); });
}

void TfrmMain::finishCapture()
{
    const std::unique_ptr<ScreenCapture> capture = std::move(pendingCapture_);
    if (!capture) {
        return;
    }
    // A screen that could not be captured changes nothing: the windows come back as they were.
    auto showAgain = qScopeGuard([this] { showHiddenWindows(); });
    capture->throwIfFailed();
    showAgain.dismiss();

    // A picture still being opened would replace the capture once read.
    cancelLoading();
    capture->applyTo(*bmpPicture);
    pictureChangedOutsideEngine(capture->pixelRatio());
    // The drips of the picture before belong to it; the desktop stays as it was until the knife
    // goes in.
    engine_.store.clear();
    // A picture the size of the screen keeps its size: a window that follows the picture, as
    // after Open, never one whose picture follows the window.
    setBorderStyle(BorderStyle::bsSingle);
    showDesktop(capture->screenGeometry());
}

void TfrmMain::showDesktop(const QRect &geometry)
{
    frmDesktop = std::make_unique<TfrmDesktop>();
    WindowCanvas *canvas = frmDesktop->canvas();
    bindCutting(canvas);
    connect(canvas, &WindowCanvas::paintRequested, this, [this, canvas] {
        ErrorGuard::guard([this, canvas] { canvas->drawPicture(*bmpPicture, pictureScale_); });
    });
    connect(frmDesktop.get(), &TfrmDesktop::leaveRequested, this,
            [this] { handle([this] { leaveDesktop(); }); });
    // The main window's menu is hidden with it, and a shortcut works only while a window that
    // holds its command is shown: the desktop window holds the command that leaves it, and saves
    // with the save command's keys.
    frmDesktop->addAction(ui->mnDesktop);
    // Recording, and copying the carved desktop, need no window of their own; stopping a
    // recording leaves the desktop for the main window, where its save dialog opens.
    frmDesktop->addAction(ui->mnRecord);
    frmDesktop->addAction(ui->mnCopy);
    auto *save = new QShortcut(ui->mnSave->shortcut(), frmDesktop.get());
    connect(save, &QShortcut::activated, this, [this] { handle([this] { saveFromDesktop(); }); });

    canvas->setCursor(knives_.cursor(Knife::Resting));
    engine_.setWindowTarget(canvas);
    frmDesktop->showOver(geometry);
}

void TfrmMain::leaveDesktop()
{
    if (!frmDesktop) {
        return;
    }
    if (engine_.store.isCutting) {
        engine_.FormMouseUp();
    }
    engine_.setWindowTarget(ui->canvas);
    // A picture the size of the screen cannot fit inside a frame with a menu bar: the window comes
    // back maximised, showing as much of it as the screen allows, and takes the picture's size,
    // as far as the window manager lets it, once restored.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    setClientSize(pictureClientSize());
    showHiddenWindows();
    repaintNow();
    // The desktop window may be the one whose key or close request led here, so it goes once
    // that event is over.
    frmDesktop->hide();
    disconnect(frmDesktop->canvas(), nullptr, this, nullptr);
    frmDesktop.release()->deleteLater();
}

void TfrmMain::saveFromDesktop()
{
    // The save dialog belongs to the main window, which is hidden now. It is lent to the desktop
    // window while it runs, so that the window system keeps it above the full-screen window
    // instead of behind it, and given back afterwards.
    auto *dialog = dynamic_cast<QWidget *>(&saveDialog());
    QWidget *owner = dialog ? dialog->parentWidget() : nullptr;
    if (dialog) {
        dialog->setParent(frmDesktop.get(), dialog->windowFlags());
    }
    const auto giveBack = qScopeGuard([dialog, owner] {
        if (dialog) {
            dialog->setParent(owner, dialog->windowFlags());
        }
    });
    mnSaveClick();
}

void TfrmMain::showHiddenWindows()
{
    // The main window first, so that the windows it owns come back above it.
    show();
    for (const QPointer<QWidget> &window : std::as_const(hiddenWindows_)) {
        if (window && window != this) {
            window->show();
        }
    }
    hiddenWindows_.clear();
}
