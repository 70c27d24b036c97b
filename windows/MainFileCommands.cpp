// The File menu's picture commands, New, Open and Save, and the two window modes they switch
// between. Each command's steps keep the order in which they are listed: the order decides what
// the user sees when a step fails.
#include "files/PictureDialog.h"
#include "files/PictureFile.h"
#include "files/PictureLoad.h"
#include "files/ProgramLimits.h"
#include "windows/LastingSettings.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>

namespace {

// How long a picture may take to open before the pointer shows that the program is busy.
constexpr std::chrono::milliseconds kBusyDelay{300};

// The ticks run again only while something drips, or a recording counts its time in them: with
// every slot at rest a tick would draw and paint nothing, and the next cut that drips starts them.
void resumeBleeding(QTimer &timer, TfrmMain &window)
{
    if (window.engine().store.isDripping() || window.isRecording()) {
        timer.start();
    }
}

// A dialog's first run starts in the folder it used last, in an earlier run of the program; after
// that it stays where the user left it.
void startInFolder(FileDialog &dialog, const QString &folder, bool &given)
{
    if (!given && !folder.isEmpty()) {
        dialog.setFolder(folder);
    }
    given = true;
}

// The folder of a confirmed file is the one the dialog last used, now and in the next run.
void rememberFolder(QString &folder, const QString &fileName, void (*write)(const QString &))
{
    folder = QFileInfo(fileName).absolutePath();
    write(folder);
}

// Runs one command's dialog branch with the bleeding paused. However the branch ends, the
// bleeding resumes and the window is repainted before a failure travels on to the error box.
template <typename Branch>
void whileBleedingPaused(QTimer &timer, TfrmMain &window, Branch branch)
{
    timer.stop();
    try {
        branch();
    } catch (...) {
        resumeBleeding(timer, window);
        window.repaintNow();
        throw;
    }
    resumeBleeding(timer, window);
    window.repaintNow();
}

} // namespace

void TfrmMain::mnNewClick()
{
    // A picture still being opened would replace the new one once read.
    cancelLoading();
    // The engine paints into the new picture from the moment the old one is gone.
    bmpPicture = std::make_unique<Picture>();
    const QSize client = clientSize();
    bmpPicture->setHeight(client.height());
    bmpPicture->setWidth(client.width());
    pictureChangedOutsideEngine();
    engine_.store.clear();
    repaintNow();
    setBorderStyle(BorderStyle::bsSizeable);
}

void TfrmMain::mnOpenClick()
{
    whileBleedingPaused(*tmVrell, *this, [this] {
        FileDialog &dialog = openDialog();
        if (dialog.execute()) {
            rememberFolder(openFolder_, dialog.fileName(), &LastingSettings::writeOpenFolder);
            loadPicture(dialog.fileName());
        }
    });
}

void TfrmMain::mnSaveClick()
{
    whileBleedingPaused(*tmVrell, *this, [this] {
        FileDialog &dialog = saveDialog();
        if (dialog.execute()) {
            rememberFolder(saveFolder_, dialog.fileName(), &LastingSettings::writeSaveFolder);
            // A large picture takes a moment to write.
            showBusy(true);
            try {
                PictureFile::save(*bmpPicture, dialog.fileName());
            } catch (...) {
                showBusy(false);
                throw;
            }
            showBusy(false);
        }
    });
}

void TfrmMain::openDroppedPicture(const QString &fileName)
{
    whileBleedingPaused(*tmVrell, *this, [this, &fileName] { loadPicture(fileName); });
}

void TfrmMain::openPicture(std::unique_ptr<PictureLoad> load)
{
    whileBleedingPaused(*tmVrell, *this, [this, &load] { startLoading(std::move(load)); });
}

void TfrmMain::setFileDialogs(FileDialog *open, FileDialog *save)
{
    dlgOpen = open;
    dlgSave = save;
}

FileDialog &TfrmMain::openDialog()
{
    // Made when first needed: a file dialog starts watching its folder as soon as it is made.
    // From then on it stays, and with it the folder the user went to last.
    if (!dlgOpen) {
        dlgOpen = new PictureDialog(PictureDialog::Purpose::OpenPicture, this);
    }
    startInFolder(*dlgOpen, openFolder_, openFolderGiven_);
    return *dlgOpen;
}

FileDialog &TfrmMain::saveDialog()
{
    if (!dlgSave) {
        dlgSave = new PictureDialog(PictureDialog::Purpose::SavePicture, this);
    }
    startInFolder(*dlgSave, saveFolder_, saveFolderGiven_);
    return *dlgSave;
}

void TfrmMain::loadPicture(const QString &fileName)
{
    startLoading(std::make_unique<PictureLoad>(fileName, PictureLoad::Purpose::Picture, 0,
                                               programPictureLimits()));
}

void TfrmMain::startLoading(std::unique_ptr<PictureLoad> load)
{
    // The mode changes first, so that a load that fails still leaves the window in picture-size
    // mode, with the window and the picture as they were.
    setBorderStyle(BorderStyle::bsSingle);
    // Whatever was still being opened is dropped for this one.
    cancelLoading();
    pendingLoad_ = std::move(load);
    // A bitmap is read at once, by the program's own reader, and shown before Open returns.
    if (pendingLoad_->isFinished()) {
        finishLoading();
        return;
    }
    // Other formats are read by the sandboxed helper while the window goes on; after a moment
    // the pointer tells that something is under way.
    connect(pendingLoad_.get(), &PictureLoad::finished, this,
            [this] { handle([this] { finishLoading(); }); });
    if (!busyDelay_) {
        busyDelay_ = new QTimer(this);
        busyDelay_->setSingleShot(true);
        busyDelay_->setInterval(kBusyDelay);
        connect(busyDelay_, &QTimer::timeout, this, [this] { showBusy(true); });
    }
    busyDelay_->start();
}

void TfrmMain::finishLoading()
{
    const std::unique_ptr<PictureLoad> load = std::move(pendingLoad_);
    showBusy(false);
    if (!load) {
        return;
    }
    load->applyTo(*bmpPicture);
    pictureChangedOutsideEngine();
    setClientSize(QSize(bmpPicture->width(), bmpPicture->height()));
    canvas()->drawPicture(*bmpPicture);
    repaintNow();
}

void TfrmMain::cancelLoading()
{
    pendingLoad_.reset();
    showBusy(false);
}

void TfrmMain::showBusy(bool busy)
{
    if (!busy && busyDelay_) {
        busyDelay_->stop();
    }
    if (busy == busyShown_) {
        return;
    }
    busyShown_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}
