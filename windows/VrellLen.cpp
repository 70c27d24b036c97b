#include "windows/VrellLen.h"

#include "core/TColor.h"
#include "engine/RandomSource.h"
#include "ui_VrellLen.h"
#include "windows/ErrorGuard.h"
#include "windows/LastingSettings.h"
#include "windows/Main.h"

#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <cstddef>

TfrmVrellLen *frmVrellLen = nullptr;

namespace {

// Where every bleed-volume window opens on the screen, frame included.
constexpr QPoint kDesignedPosition(216, 96);
// The bars are drawn as RandomSpan(1, 100), so 1 to 99 pixels long at the full-length position.
constexpr int kBarDrawLow = 1;
constexpr int kBarDrawHigh = 100;
// The slider position at which a bar shows its drawn length; 200 doubles it, 0 hides it.
constexpr int kFullLengthPosition = 100;

} // namespace

TfrmVrellLen::TfrmVrellLen(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmVrellLen>())
{
    ui->setupUi(this);
    setFixedSize(size());
    move(kDesignedPosition);
    // Closed by its close box or by Close, the window is freed once the event at hand is over:
    // a window that only hid would stay allocated for the program's life, one more per command.
    setAttribute(Qt::WA_DeleteOnClose);
    // The handlers must be bound before the creation handler moves the slider.
    bindEvents();
    FormCreate();
}

TfrmVrellLen::~TfrmVrellLen()
{
    if (frmVrellLen == this) {
        frmVrellLen = nullptr;
    }
}

void TfrmVrellLen::FormCreate()
{
    CutEngine &engine = frmMain->engine();
    volAtOpen = static_cast<std::uint8_t>(engine.store.bleedVolume & 0xff);
    // Any value but 0 moves the slider and so runs tbVolumeChange; its repaint paints nothing
    // while the window is hidden, so the preview never shows before its bars exist.
    ui->tbVolume->setValue(volAtOpen);
    barLen.resize(static_cast<std::size_t>(ui->pbVrell->width()) + 1);
    for (std::uint8_t &length : barLen) {
        length = static_cast<std::uint8_t>(RandomSpan(engine.random(), kBarDrawLow, kBarDrawHigh));
    }
}

void TfrmVrellLen::tbVolumeChange()
{
    const int position = ui->tbVolume->value();
    ui->meVol->setText(QString::number(position));
    frmMain->engine().store.bleedVolume = position;
    // The volume lasts once the slider comes to rest: not every step of a drag is written.
    if (!ui->tbVolume->isSliderDown()) {
        LastingSettings::writeBleedVolume(position);
    }
    ui->pbVrell->repaint();
}

void TfrmVrellLen::pbVrellPaint()
{
    QWidget *box = ui->pbVrell;
    QPainter painter(box);
    painter.fillRect(0, 0, box->width(), box->height(), Qt::white);

    const TColor bleedColor = frmMain->engine().store.bleedColor;
    const QColor pen(redOf(bleedColor), greenOf(bleedColor), blueOf(bleedColor));
    const int position = ui->tbVolume->value();
    // One bar per column from 0 to the width inclusive; the last one falls outside the box.
    const int columns = std::min(box->width() + 1, static_cast<int>(barLen.size()));
    for (int x = 0; x < columns; ++x) {
        const int length = barLen[static_cast<std::size_t>(x)] * position / kFullLengthPosition;
        // The line from (x, 0) to (x, length) without its end pixel: rows 0 to length - 1.
        painter.fillRect(x, 0, 1, length, pen);
    }
}

void TfrmVrellLen::btnBackClick()
{
    // The opening volume comes back into effect, not only into the text box: the slider returns
    // to it, and tbVolumeChange brings the text, the volume and the preview along. Where the
    // slider already stands there, the text may have been typed over and another window may have
    // set another volume, so tbVolumeChange runs all the same.
    if (ui->tbVolume->value() == volAtOpen) {
        tbVolumeChange();
    } else {
        ui->tbVolume->setValue(volAtOpen);
    }
}

void TfrmVrellLen::btnCloseClick()
{
    // Hides the window and, through WA_DeleteOnClose, frees it once the click is handled.
    close();
}

bool TfrmVrellLen::eventFilter(QObject *watched, QEvent *event)
{
    // The paint box is a plain widget whose painting is this window's handler.
    if (watched == ui->pbVrell && event->type() == QEvent::Paint) {
        ErrorGuard::guard([this] { pbVrellPaint(); });
        return true;
    }
    // The slider's controls are inverted so that Up, Page Up and the wheel move the handle up
    // toward the minimum, as drawn; but Qt then turns Left and Right the other way. A vertical
    // track bar takes Left as Up and Right as Down.
    if (watched == ui->tbVolume && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            ui->tbVolume->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmVrellLen::bindEvents()
{
    QSlider *slider = ui->tbVolume;
    const auto change = [this] { ErrorGuard::guard([this] { tbVolumeChange(); }); };
    // Every change of the value, by the user or by the program, arrives here exactly once.
    connect(slider, &QSlider::valueChanged, this, change);
    // A key, click or wheel turn that leaves the value where it stands (Up at the top, End at the
    // bottom) still moves the slider as far as the user is concerned; Qt tells of it only here.
    // When the value does move, valueChanged follows and does the work.
    connect(slider, &QSlider::actionTriggered, this, [slider, change] {
        if (!slider->isSliderDown() && slider->sliderPosition() == slider->value()) {
            change();
        }
    });
    // The end of a drag, wherever it leaves the slider.
    connect(slider, &QSlider::sliderReleased, this, change);

    connect(ui->btnBack, &QPushButton::clicked, this,
            [this] { ErrorGuard::guard([this] { btnBackClick(); }); });
    connect(ui->btnClose, &QPushButton::clicked, this,
            [this] { ErrorGuard::guard([this] { btnCloseClick(); }); });
    ui->pbVrell->installEventFilter(this);
    slider->installEventFilter(this);
}
