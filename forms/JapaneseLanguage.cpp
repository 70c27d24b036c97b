#include "forms/JapaneseLanguage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>

namespace {

// Qt's translations of its own texts into Japanese, qtbase_ja.qm; Debian ships them in
// qt6-translations-l10n.
const char *const kQtCatalogue = "qtbase";

// Texts of Qt 6 that its Japanese catalogue does not translate yet, although the file dialogs
// show them: the type of every folder in the list, and of the root.
struct Gap
{
    const char *context;
    const char *source;
    const char *japanese;
};

constexpr Gap kGaps[] = {
    {"QAbstractFileIconProvider", "Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "File Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
};

// Answers for the gaps only; for every other text Qt asks the catalogue installed before it.
class GapTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        for (const Gap &gap : kGaps) {
            if (qstrcmp(context, gap.context) == 0 && qstrcmp(source, gap.source) == 0) {
                return QString::fromUtf8(gap.japanese);
            }
        }
        return {};
    }
};

} // namespace

bool installJapanese(QCoreApplication &application, const QString &translationsFolder)
{
    // The program's own texts are Japanese only, so what Qt formats beside them follows Japanese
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
    // The application frees the translators when it goes. Qt asks the one installed last first.
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
    QCoreApplication::installTranslator(new GapTranslator(&application));
    return true;
}
