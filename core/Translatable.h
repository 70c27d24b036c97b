#pragma once

// Marks a text the user reads for translation, where no Qt is at hand: the text stays as it is,
// in the program's own language, Japanese. lupdate finds it by this name, which
// scripts/update-translations gives it as another name of QT_TRANSLATE_NOOP, and the Qt side
// translates it by its context and text (QCoreApplication::translate).
#define VRELL_TRANSLATABLE(context, text) text
