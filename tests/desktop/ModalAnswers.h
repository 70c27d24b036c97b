#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

// Answering the program's modal windows in a real window system as a person does: once a window
// has come up and has the keyboard, with the keys a person presses (xdotool).

// Presses keys: they go to the window that has the keyboard.
void pressKeys(const QString &keys);

// What a modal window is answered with.
using Answer = std::function<void(QWidget &modal)>;

// Answers a file dialog with a name and Enter, as a person who typed the name presses it.
Answer nameAndEnter(const QString &fileName);
// Answers a message box with keys, noting its text.
Answer noteAndPress(QString *text, const QString &keys);

// Runs action, and answers each modal window that comes up meanwhile, or after it until every
// answer is given, with the next answer. Progress dialogs are not answered: they go by themselves;
// progressSeen, when given, tells whether one came up. A window the answers did not foresee is
// closed after a while, and the test fails.
void answering(const std::function<void()> &action, std::vector<Answer> answers,
               bool *progressSeen = nullptr);
