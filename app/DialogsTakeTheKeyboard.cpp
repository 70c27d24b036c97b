#include "app/DialogsTakeTheKeyboard.h"

#include "app/WaylandActivation.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWindow>

namespace {

// Set on a dialog shown on Wayland until its first frame is painted.
const char *const kActivationPending = "vrellActivationPending";

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

DialogsTakeTheKeyboard::DialogsTakeTheKeyboard(QObject *parent) : QObject(parent)
{
    prepareWaylandActivation();
}

bool DialogsTakeTheKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow()) {
        return false;
    }
    if (event->type() == QEvent::Show) {
        // Qt keeps the request until the X server has mapped the window.
        dialog->activateWindow();
        // A Wayland compositor activates only a surface it shows: once the dialog has been
        // painted, and its first frame sent.
        dialog->setProperty(kActivationPending, onWayland());
    } else if (event->type() == QEvent::Paint && dialog->property(kActivationPending).toBool()) {
        dialog->setProperty(kActivationPending, false);
        QTimer::singleShot(0, this, [shown = QPointer<QDialog>(dialog)] {
            if (shown && shown->isVisible()) {
                requestWaylandActivation(shown->windowHandle());
            }
        });
    }
    return false;
}
