#include "app/EnterPressesButton.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

EnterPressesButton::EnterPressesButton(QObject *parent) : QObject(parent) {}

bool EnterPressesButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        return false;
    }
    // Shift+Enter and the like are not a press of the button, as in Qt's dialogs.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    auto *button = qobject_cast<QPushButton *>(watched);
    if (!button || button->autoDefault() || button->isDefault() ||
        qobject_cast<QDialog *>(button->window())) {
        return false;
    }
    // A held key presses the button once, as a held Space does.
    if (!key->isAutoRepeat()) {
        button->click();
    }
    return true;
}
