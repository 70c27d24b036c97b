#include "windows/Main.h"

#include "capture/ScreenCapture.h"
#include "files/PictureDropTarget.h"
#include "files/PictureLoad.h"
#include "recording/BleedRecording.h"
#include "ui_Main.h"
#include "windows/Desktop.h"
#include "windows/ErrorGuard.h"
#include "windows/FixedFrame.h"
#include "windows/LastingSettings.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMenuBar>
#include <QPoint>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

TfrmMain *frmMain = nullptr;

namespace {

constexpr std::chrono::milliseconds kBleedInterval{100};
// Where the window opens and how large it is, frame included.
constexpr QPoint kDesignedPosition(192, 107);
constexpr QSize kDesignedOuterSize(414, 334);
constexpr QSize kSmallestClientSize(1, 1);
// How the program's sound is named to the desktop's sound server: the program's name as the
// windows give it, its desktop entry and icon, and what the stream plays, sound effects.
const char *const kSoundName = QT_TRANSLATE_NOOP("TfrmMain", "ゾルヴァン");
const char *const kSoundIcon = "vrell";
const char *const kSoundStream = QT_TRANSLATE_NOOP("TfrmMain", "効果音");
// When the program loads its sound, with sound on at start-up: once the window is up and the
// start-up's work is done, not in its way.
constexpr std::chrono::milliseconds kSoundReadyAfter{1000};

} // namespace

TfrmMain::TfrmMain(RandomSource *random, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()),
      engine_(random ? *random : clockRandom_),
      // The desktop entry names the program to the sound server as it does to the window system.
      sound_({tr(kSoundName).toUtf8().constData(),
              QGuiApplication::desktopFileName().toUtf8().constData(), kSoundIcon,
              tr(kSoundStream).toUtf8().constData()})
{
    // The other windows reach this one through frmMain, also from its creation handler on.
    frmMain = this;
    ui->setupUi(this);
    move(kDesignedPosition);

    tmVrell = new QTimer(this);
    tmVrell->setObjectName(QStringLiteral("tmVrell"));
    tmVrell->setInterval(kBleedInterval);

    engine_.setWindow(this);
    engine_.setWindowTarget(ui->canvas);
    FormCreate();
    bindEvents();
    tmVrell->start();
}

TfrmMain::~TfrmMain()
{
    cancelLoading();
    pendingCapture_.reset();
    frmDesktop.reset();
    // The canvas outlives the members below it; nothing it still sends may reach the handlers.
    disconnect(ui->canvas, nullptr, this, nullptr);
    tmVrell->stop();
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::FormCreate()
{
    clockRandom_.seedFromClock();
    knives_.load();
    engine_.store.initialise();
    // What the user chose in earlier runs takes the place of the starting values.
    const LastingSettings::Values lasting = LastingSettings::read();
    engine_.store.bleedColor = lasting.bleedColor;
    engine_.store.bleedVolume = lasting.bleedVolume;
    openFolder_ = lasting.openFolder;
    saveFolder_ = lasting.saveFolder;
    ui->mnSound->setChecked(lasting.sound == SoundSwitch::On);
    sound_.setSwitch(lasting.sound);
    if (lasting.sound == SoundSwitch::On) {
        QTimer::singleShot(kSoundReadyAfter, this, [this] { sound_.prepare(); });
    }
    // Empty until the first resize, when the window is first shown, gives it the client size.
    bmpPicture = std::make_unique<Picture>();
    engine_.setPictureTarget(pictureTarget());
    setKnife(Knife::Resting);
}

void TfrmMain::FormMouseDown(int x, int y)
{
    engine_.FormMouseDown(x, y);
}

void TfrmMain::FormMouseMove(int x, int y)
{
    const std::uint64_t before = engine_.cutPixelCount();
    engine_.FormMouseMove(x, y);
    // A line is at most twice the longest side of a picture: its count fits an int.
    sound_.cutPainted(static_cast<int>(engine_.cutPixelCount() - before));
}

void TfrmMain::FormMouseUp()
{
    engine_.FormMouseUp();
}

void TfrmMain::FormPaint()
{
    ui->canvas->drawPicture(*bmpPicture, pictureScale_);
}

void TfrmMain::FormResize()
{
    // A fixed frame holds a picture of its own size, which no resize may crop.
    if (borderStyle_ == BorderStyle::bsSingle) {
        return;
    }
    const QSize client = clientSize();
    bmpPicture->setHeight(client.height());
    bmpPicture->setWidth(client.width());
    pictureChangedOutsideEngine();
}

void TfrmMain::tmVrellTimer()
{
    engine_.tmVrellTimer();
    sound_.dripped(engine_.dripsInLastTick());
    recordTick();
}

void TfrmMain::mnExitClick()
{
    close();
}

void TfrmMain::setBorderStyle(BorderStyle style)
{
    if (style == borderStyle_) {
        return;
    }
    borderStyle_ = style;
    if (style == BorderStyle::bsSingle) {
        fixFrame(*this, size());
    } else {
        freeFrame(*this);
    }
}

QSize TfrmMain::clientSize() const
{
    return ui->canvas->size();
}

void TfrmMain::setClientSize(QSize size)
{
    // The smallest client area is a pixel each way: X11 has no smaller window, and Qt lays out
    // nothing in a window of no width or height.
    size = size.expandedTo(kSmallestClientSize);
    // A window larger than the screen's free area would have its frame, even its menu bar, off
    // the screen, where it could be neither moved nor made smaller: the window is at most that
    // area, and shows the top left of a larger picture, which it keeps whole. A narrow window
    // wraps its menu bar onto more lines, so its height is taken at the new width.
    const QSize largest = largestOuterSize();
    const int width = std::min(size.width(), largest.width());
    const QSize outer =
        QSize(width, size.height() + menuBar()->heightForWidth(width)).boundedTo(largest);
    if (borderStyle_ == BorderStyle::bsSingle) {
        fixFrame(*this, outer);
    }
    resizeFrame(*this, outer);
    keepOnScreen(outer);
}

void TfrmMain::keepOnScreen(QSize outer)
{
    const QScreen *shownOn = screen();
    if (!shownOn || !isVisible() || isMaximized() || isFullScreen()) {
        return;
    }
    // A window that grew past the screen's edge comes back onto it, whole where it fits; one that
    // lies on the screen stays where the user put it.
    const QRect area = shownOn->availableGeometry();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize framed = outer.grownBy(frame);
    const QPoint at = pos();
    const QPoint inside(
        std::max(area.left(), std::min(at.x(), area.right() + 1 - framed.width())),
        std::max(area.top(), std::min(at.y(), area.bottom() + 1 - framed.height())));
    if (inside != at) {
        move(inside);
    }
}

QSize TfrmMain::largestOuterSize() const
{
    const QScreen *shownOn = screen();
    if (!shownOn) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    // The frame's margins are known once the window manager has framed the window.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return shownOn->availableGeometry().size().shrunkBy(frame);
}

void TfrmMain::repaintNow()
{
    ui->canvas->repaintNow();
}

WindowCanvas *TfrmMain::canvas() const
{
    return ui->canvas;
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitOuterSize();
}

void TfrmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // A window manager tells the size of its frame only once it has framed the window.
    fitOuterSize();
    fitFrameToScreen();
}

void TfrmMain::fitFrameToScreen()
{
    // A picture opened before the window manager framed the window was fitted to the screen
    // without the frame's margins: once they are known, the window is fitted again.
    const QScreen *shownOn = screen();
    if (borderStyle_ != BorderStyle::bsSingle || !shownOn || !windowHandle() ||
        windowHandle()->frameMargins().isNull() || isMaximized() || isFullScreen() ||
        shownOn->availableGeometry().contains(frameGeometry())) {
        return;
    }
    setClientSize(pictureClientSize());
}

QSize TfrmMain::pictureClientSize() const
{
    return {static_cast<int>(std::ceil(bmpPicture->width() / pictureScale_)),
            static_cast<int>(std::ceil(bmpPicture->height() / pictureScale_))};
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) {
        return;
    }
    // A disabled window takes no input, and a frame drag is input too: the frame keeps its size
    // until the window is enabled again and the limits of its mode come back.
    if (!isEnabled()) {
        heldFrame_ = holdFrame(*this);
    } else {
        releaseFrame(*this, heldFrame_);
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The close box and the window manager's Alt+F4 are input too, which a disabled window does
    // not take: the program goes on. A close that the program itself asks for still closes.
    if (!isEnabled() && event->spontaneous()) {
        event->ignore();
        return;
    }
    // A recording under way is the user's: it ends as Stop ends it, with the question where to
    // save it, before the window and the program go.
    if (recording_) {
        endRecording({});
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::setKnife(Knife knife)
{
    ui->canvas->setCursor(knives_.cursor(knife));
    if (frmDesktop) {
        frmDesktop->canvas()->setCursor(knives_.cursor(knife));
    }
}

void TfrmMain::captureMouse()
{
    // Nothing to do: from a press until every button is released, Qt and the window system
    // deliver moves and releases to the widget that was pressed, wherever the pointer goes.
}

void TfrmMain::startBleeding()
{
    // A running timer keeps its period: restarting it on every traced pixel would hold the drips
    // back for as long as the cut goes on.
    if (!tmVrell->isActive()) {
        tmVrell->start();
    }
}

void TfrmMain::stopBleeding()
{
    // Nothing drips, so nothing needs waking ten times a second until the next cut; but a
    // recording counts its time in ticks.
    if (!recording_) {
        tmVrell->stop();
    }
}

void TfrmMain::bindEvents()
{
    WindowCanvas *canvas = ui->canvas;
    bindCutting(canvas);
    connect(canvas, &WindowCanvas::resized, this, [this] { handle([this] { FormResize(); }); });
    // Painting happens inside the repaint itself, so there is nothing to flush afterwards.
    connect(canvas, &WindowCanvas::paintRequested, this,
            [this] { ErrorGuard::guard([this] { FormPaint(); }); });
    connect(tmVrell, &QTimer::timeout, this, [this] { handle([this] { tmVrellTimer(); }); });

    const std::pair<QAction *, void (TfrmMain::*)()> items[] = {
        {ui->mnNew, &TfrmMain::mnNewClick},           {ui->mnOpen, &TfrmMain::mnOpenClick},
        {ui->mnSave, &TfrmMain::mnSaveClick},         {ui->mnRecord, &TfrmMain::mnRecordClick},
        {ui->mnExit, &TfrmMain::mnExitClick},         {ui->mnCopy, &TfrmMain::mnCopyClick},
        {ui->mnPaste, &TfrmMain::mnPasteClick},       {ui->mnColor, &TfrmMain::mnColorClick},
        {ui->mnVolume, &TfrmMain::mnVolumeClick},     {ui->mnSound, &TfrmMain::mnSoundClick},
        {ui->mnContents, &TfrmMain::mnContentsClick}, {ui->mnAbout, &TfrmMain::mnAboutClick},
        {ui->mnDesktop, &TfrmMain::mnDesktopClick},
    };
    for (const auto &[item, handler] : items) {
        connect(item, &QAction::triggered, this,
                [this, handler = handler] { handle([this, handler] { (this->*handler)(); }); });
    }

    // Paste is offered while the clipboard holds a picture.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { handle([this] { updatePasteItem(); }); });
    updatePasteItem();

    // A picture file dropped from a file manager opens once the drop is over, so that the file
    // manager is not kept waiting while the file loads.
    connect(
        new PictureDropTarget(this), &PictureDropTarget::pictureDropped, this,
        [this](const QString &fileName) {
            handle([this, fileName] { openDroppedPicture(fileName); });
        },
        Qt::QueuedConnection);
}

void TfrmMain::bindCutting(WindowCanvas *canvas)
{
    connect(canvas, &WindowCanvas::mousePressed, this,
            [this](QPoint at) { handle([this, at] { FormMouseDown(at.x(), at.y()); }); });
    connect(canvas, &WindowCanvas::mouseMoved, this,
            [this](QPoint at) { handle([this, at] { FormMouseMove(at.x(), at.y()); }); });
    connect(canvas, &WindowCanvas::mouseReleased, this,
            [this] { handle([this] { FormMouseUp(); }); });
}

void TfrmMain::flushCanvas()
{
    ui->canvas->flushUpdates();
    if (frmDesktop) {
        frmDesktop->canvas()->flushUpdates();
    }
}

void TfrmMain::fitOuterSize()
{
    if (outerSizeFitted_ || !windowHandle()) {
        return;
    }
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) {
        return;
    }
    outerSizeFitted_ = true;
    resize(kDesignedOuterSize.shrunkBy(frame));
}
