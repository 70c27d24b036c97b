#pragma once

class QCoreApplication;
class QString;

// Makes Qt's own texts Japanese, whatever the user's locale: the standard dialogs, the text boxes'
// context menus, and the numbers and dates Qt formats. Returns whether Qt's Japanese translations
// were found in translationsFolder; without them Qt's texts stay English and nothing is said.
bool installJapanese(QCoreApplication &application, const QString &translationsFolder);
