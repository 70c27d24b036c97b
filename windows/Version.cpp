#include "windows/Version.h"

#include "core/ProgramVersion.h"
#include "ui_Version.h"
#include "windows/Main.h"

#include <QCloseEvent>
#include <QEvent>
#include <QShowEvent>
#include <QWindow>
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
    ui->zLabel2->setText(QStringLiteral("Ver") + QString::fromLatin1(kProgramShortVersion));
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
    if (event->spontaneous()) {
        return;
    }
    centre();
    // A window manager tells the size of its frame only once it has framed the window, and shows
    // the window after that: the first exposure is the moment to centre it with its real frame.
    if (!centredOnOwnFrame_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
    }
}

bool TfrmVersion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && !centredOnOwnFrame_ &&
        hasOwnFrame()) {
        windowHandle()->removeEventFilter(this);
        centre();
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmVersion::hasOwnFrame() const
{
    return windowHandle() && !windowHandle()->frameMargins().isNull();
}

void TfrmVersion::centre()
{
    if (!parentWidget()) {
        return;
    }
    const QWidget *main = parentWidget()->window();
    QSize ownFrame = frameGeometry().size();
    if (hasOwnFrame()) {
        centredOnOwnFrame_ = true;
    } else {
        // Before the window is framed, the main window's frame is the best guess, since the same
        // window manager draws both.
        ownFrame = size() + (main->frameGeometry().size() - main->geometry().size());
    }
    move(mainFormCenter(main->frameGeometry(), ownFrame));
}

void TfrmVersion::closeEvent(QCloseEvent *event)
{
    // The close box and Alt+F4 do what OK does.
    btnOKClick();
    event->accept();
}
