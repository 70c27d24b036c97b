#include "app/JapaneseLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>

namespace {

// Qt's translations of its own texts into Japanese, qtbase_ja.qm; Debian ships them in
// qt6-translations-l10n.
const char *const kQtCatalogue = "qtbase";

// The program's own additions to Qt's catalogue, compiled from translations/vrell_ja.ts into
// the program's resources.
const char *const kOwnCatalogue = ":/i18n/vrell_ja.qm";

} // namespace

bool installJapanese(QCoreApplication &application, const QString &translationsFolder)
{
    // The program's own texts are Japanese here, so what Qt formats beside them follows Japanese
    // rules as well, not the user's locale: the file dialogs' dates and sizes, the names of file
    // types. Japanese writes numbers as the C locale does, so a number typed into the colour
    // dialog means what it meant before.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);

    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(japanese, QString::fromLatin1(kQtCatalogue), QStringLiteral("_"),
                          translationsFolder)) {
        // Qt's English is what is left: the program still works, and the user has nothing to do.
        return false;
    }
    // The application frees the translators when it goes. Qt asks the one installed last first,
    // and the program's own answers only for the texts that Qt's catalogue lacks.
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
    auto own = std::make_unique<QTranslator>(&application);
    if (own->load(QString::fromLatin1(kOwnCatalogue))) {
        QCoreApplication::installTranslator(own.release());
    } else {
        qWarning("Vrell: the program's translations %s are missing from its resources",
                 kOwnCatalogue);
    }
    return true;
}
