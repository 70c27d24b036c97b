#include "windows/Desktop.h"

#include "windows/WindowCanvas.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

TfrmDesktop::TfrmDesktop(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), canvas_(new WindowCanvas(this))
{
    setObjectName(QStringLiteral("frmDesktop"));
    setWindowTitle(QCoreApplication::translate("TfrmMain", "ゾルヴァン"));
    // Should the window system give the window more room than the capture fills, the rest is as
    // dark as a screen without a picture.
    QPalette dark = canvas_->palette();
    dark.setColor(QPalette::Window, Qt::black);
    canvas_->setPalette(dark);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmDesktop::leaveRequested);
}

void TfrmDesktop::showOver(const QRect &geometry)
{
    // A full-screen window fills the screen it stands on, so it is put on that screen first.
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry() == geometry) {
            setScreen(screen);
        }
    }
    setGeometry(geometry);
    showFullScreen();
}

void TfrmDesktop::closeEvent(QCloseEvent *event)
{
    // The window goes when the main window comes back, and not before.
    event->ignore();
    emit leaveRequested();
}
