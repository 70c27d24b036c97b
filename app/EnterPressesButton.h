#pragma once

#include <QObject>

// Enter and keypad Enter press the focused push button in every window of the program, as Space
// does, although none of their buttons is a default button. Qt lets Enter press a button only in
// a QDialog; the program's windows are plain widgets, where Qt would let Enter do nothing. Qt's
// own dialogs keep Qt's rules, in which Enter presses the focused or the default button.
//
// Installed on the application, it sees every key before the widget that has the focus does.
class EnterPressesButton : public QObject
{
    Q_OBJECT

public:
    explicit EnterPressesButton(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
