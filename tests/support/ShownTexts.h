#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

// Whether text holds a Japanese character: kana, kanji, or a full-width form.
inline bool hasJapanese(const QString &text)
{
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return japanese.match(text).hasMatch();
}

// Every text a window shows the user: its title, and its widgets' labels, buttons, lists, hints.
inline QStringList textsOf(const QWidget &window)
{
    QStringList texts{window.windowTitle()};
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        texts << widget->windowTitle() << widget->toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            texts << label->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            texts << button->text();
        } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
            texts << edit->placeholderText();
        }
    }
    for (const QAction *action : window.findChildren<QAction *>()) {
        texts << action->text() << action->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

// Fails for each text that holds a Japanese character, naming where it was shown.
inline void expectEnglish(const QStringList &texts, const char *where)
{
    EXPECT_FALSE(texts.isEmpty()) << where << " shows no text";
    for (const QString &text : texts) {
        EXPECT_FALSE(hasJapanese(text)) << where << ": " << text.toStdString();
    }
}
