#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The language the program speaks: Japanese, the language of its design and of every text in its
// sources, or English, into which they are translated.
enum class Language
{
    Japanese,
    English,
};

// The language for a user whose languages are uiLanguages (QLocale::uiLanguages(), the most
// wanted first) and whose locale for messages is messagesLocale (LC_ALL, else LC_MESSAGES, else
// LANG): Japanese where Japanese comes first, or where the locale is C or POSIX, as on a machine
// nobody set up; English otherwise.
Language languageFor(const QStringList &uiLanguages, const QByteArray &messagesLocale);

// The language for the user the program runs for, from the environment.
Language userLanguage();

// source, a text of the program's in context, in the user's language: usable before the
// application exists, for what the program says before it starts (its usage, a missing display).
QString earlyText(const char *context, const char *source);

// Makes language the language of the program and of Qt's own texts (the standard dialogs, the text
// boxes' menus, the numbers and dates Qt formats), before any window exists. For Japanese, Qt's
// translations are looked for in translationsFolder; returns whether they were found (without
// them Qt's texts stay English, and nothing is said).
bool installLanguage(QCoreApplication &application, Language language,
                     const QString &translationsFolder);
