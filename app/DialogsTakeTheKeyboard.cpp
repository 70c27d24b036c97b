#include "app/DialogsTakeTheKeyboard.h"

#include <QDialog>
#include <QEvent>

DialogsTakeTheKeyboard::DialogsTakeTheKeyboard(QObject *parent) : QObject(parent) {}

bool DialogsTakeTheKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // Qt keeps the request until the window system has mapped the window.
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
            dialog->activateWindow();
        }
    }
    return false;
}
