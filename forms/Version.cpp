#include "forms/Version.h"

#include "forms/Main.h"
#include "ui_Version.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <algorithm>

TfrmVersion *frmVersion = nullptr;

namespace {

// Character heights of the labels, in pixels: the title lines larger than the credits.
constexpr int kTitleFontPixels = 19;
constexpr int kCreditFontPixels = 16;

void setPixelHeight(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(true);
    widget->setFont(font);
}

} // namespace

TfrmVersion::TfrmVersion(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmVersion>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setPixelHeight(ui->zLabel1, kTitleFontPixels);
    setPixelHeight(ui->zLabel2, kTitleFontPixels);
    setPixelHeight(ui->zLabel3, kCreditFontPixels);
    setPixelHeight(ui->Label1, kCreditFontPixels);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

TfrmVersion::~TfrmVersion()
{
    if (frmVersion == this) {
        frmVersion = nullptr;
    }
}

void TfrmVersion::btnOKClick()
{
    if (released_) {
        return;
    }
    released_ = true;
    if (frmMain) {
        frmMain->setEnabled(true);
    }
    hide();
    deleteLater();
}

QPoint TfrmVersion::mainFormCenter(const QRect &mainFrame, QSize ownFrame)
{
    // Integer division truncates toward zero, as the centring rounds.
    const int left = mainFrame.left() + (mainFrame.width() - ownFrame.width()) / 2;
    const int top = mainFrame.top() + (mainFrame.height() - ownFrame.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

void TfrmVersion::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || !parentWidget()) {
        return;
    }
    // The frame this window will get is not known before the window system has shown it; the
    // main window's frame is the best guess, since the same window manager draws both.
    const QWidget *main = parentWidget()->window();
    const QSize frameExtra = main->frameGeometry().size() - main->geometry().size();
    move(mainFormCenter(main->frameGeometry(), size() + frameExtra));
}

void TfrmVersion::closeEvent(QCloseEvent *event)
{
    // The close box and Alt+F4 do what OK does.
    btnOKClick();
    event->accept();
}
