#include "app/ProgramLanguage.h"

#include "app/JapaneseLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

// The program's texts in English, compiled from translations/vrell_en.ts into the program's
// resources.
const char *const kEnglishCatalogue = ":/i18n/vrell_en.qm";

bool isPlainLocale(const QByteArray &locale)
{
    // "C", "POSIX", and C with a character set, such as "C.UTF-8".
    const QByteArray language = locale.left(locale.indexOf('.'));
    return language.isEmpty() || language == "C" || language == "POSIX";
}

// The English catalogue, loaded once, for the texts said before the application exists.
const QTranslator *earlyCatalogue()
{
    static const std::unique_ptr<QTranslator> catalogue = [] {
        auto translator = std::make_unique<QTranslator>();
        if (userLanguage() != Language::English ||
            !translator->load(QString::fromLatin1(kEnglishCatalogue))) {
            translator.reset();
        }
        return translator;
    }();
    return catalogue.get();
}

} // namespace

Language languageFor(const QStringList &uiLanguages, const QByteArray &messagesLocale)
{
    if (isPlainLocale(messagesLocale)) {
        return Language::Japanese;
    }
    if (!uiLanguages.isEmpty() && (uiLanguages.front() == QLatin1String("ja") ||
                                   uiLanguages.front().startsWith(QLatin1String("ja-")) ||
                                   uiLanguages.front().startsWith(QLatin1String("ja_")))) {
        return Language::Japanese;
    }
    return Language::English;
}

Language userLanguage()
{
    QByteArray locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qgetenv(name);
        if (!locale.isEmpty()) {
            break;
        }
    }
    return languageFor(QLocale::system().uiLanguages(), locale);
}

QString earlyText(const char *context, const char *source)
{
    if (const QTranslator *catalogue = earlyCatalogue()) {
        const QString translated = catalogue->translate(context, source);
        if (!translated.isEmpty()) {
            return translated;
        }
    }
    return QString::fromUtf8(source);
}

bool installLanguage(QCoreApplication &application, Language language,
                     const QString &translationsFolder)
{
    if (language == Language::Japanese) {
        return installJapanese(application, translationsFolder);
    }
    // What Qt formats beside the program's texts follows English rules too: the file dialogs'
    // dates and sizes, the numbers of the colour dialog. Qt's own texts are English already.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto own = std::make_unique<QTranslator>(&application);
    if (!own->load(QString::fromLatin1(kEnglishCatalogue))) {
        qWarning("Vrell: the program's translations %s are missing from its resources",
                 kEnglishCatalogue);
        return false;
    }
    QCoreApplication::installTranslator(own.release());
    return true;
}
