// The language the program speaks: Japanese where Japanese comes first among the user's languages
// or where the locale is C or POSIX (a machine nobody set up), English everywhere else. The real
// program, started under each locale, answers --help, a wrong option and a missing display in
// that language.

#include "app/ProgramLanguage.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/RowName.h"
#include "tests/support/ShownTexts.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string>

namespace {

// One user's settings, the list of interface languages and the locale name, with the language that
// languageFor must choose from the two together.
struct LanguageRow
{
    std::string name;
    QStringList uiLanguages;
    const char *locale;
    Language expected;
};

// GoogleTest finds this by the type of its argument; without it a failure would print the row as
// raw bytes.
void PrintTo(const LanguageRow &row, std::ostream *out)
{
    *out << row.name;
}

// The rows that matter most set the two inputs against each other. CUtf8 lists en-US, yet its C
// locale makes it Japanese; JapaneseFirstInLanguage has a German locale, yet ja at the head of the
// list wins; JapaneseSecond has ja only in second place and stays English.
const LanguageRow kLanguageRows[] = {
    {"JapaneseDesktop", {"ja-JP", "ja"}, "ja_JP.UTF-8", Language::Japanese},
    {"CLocale", {"C"}, "C", Language::Japanese},
    {"CUtf8", {"en-US"}, "C.UTF-8", Language::Japanese},
    {"Posix", {"C"}, "POSIX", Language::Japanese},
    {"NothingSet", {}, "", Language::Japanese},
    {"AmericanEnglish", {"en-US", "en"}, "en_US.UTF-8", Language::English},
    {"German", {"de-DE", "de"}, "de_DE.UTF-8", Language::English},
    {"JapaneseSecond", {"en-GB", "ja"}, "en_GB.UTF-8", Language::English},
    {"JapaneseFirstInLanguage", {"ja", "de-DE"}, "de_DE.UTF-8", Language::Japanese},
    {"JavaneseIsNotJapanese", {"jv-ID"}, "jv_ID.UTF-8", Language::English},
};

class LanguageChoice : public testing::TestWithParam<LanguageRow>
{};

TEST_P(LanguageChoice, FollowsTheUsersFirstLanguage)
{
    EXPECT_EQ(languageFor(GetParam().uiLanguages, GetParam().locale), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Users, LanguageChoice, testing::ValuesIn(kLanguageRows), RowName());

// The program run without a display, under the locale given.
Answer runUnder(const QStringList &arguments, const char *lang, const char *language = nullptr)
{
    // Starts from the tests' own environment, so paths and the like stay as they are and only
    // display and language differ.
    QProcessEnvironment environment = withoutDisplay();
    // LC_ALL and LC_MESSAGES override LANG, and LANGUAGE overrides the choice of message language,
    // so a value left from the tester's session would hide the locale under test. The two XDG
    // variables go because Qt and Wayland can use them to find a running session even without
    // WAYLAND_DISPLAY.
    for (const char *name :
         {"XDG_SESSION_TYPE", "XDG_RUNTIME_DIR", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    // A null language leaves LANGUAGE unset, which is not the same as setting it to something.
    if (language) {
        environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
    }
    return run(arguments, environment);
}

// The row's language may be null, for a user who has set only LANG. The english flag picks which
// of the two sets of answers is expected.
struct LocaleRow
{
    std::string name;
    const char *lang;
    const char *language;
    bool english;
};

void PrintTo(const LocaleRow &row, std::ostream *out)
{
    *out << row.name;
}

class ProgramAnswers : public testing::TestWithParam<LocaleRow>
{};

// Each locale starts the program three times, and the exit codes tell the outcomes apart whatever
// the language: 0 for help, 2 for a wrong option, 1 for no display.
TEST_P(ProgramAnswers, AreInTheUsersLanguage)
{
    const LocaleRow &row = GetParam();
    const Answer help = runUnder({QStringLiteral("--help")}, row.lang, row.language);
    EXPECT_EQ(help.exitCode, 0);
    const Answer wrong = runUnder({QStringLiteral("--cut-deeper")}, row.lang, row.language);
    EXPECT_EQ(wrong.exitCode, 2);
    const Answer noDisplay = runUnder({}, row.lang, row.language);
    EXPECT_EQ(noDisplay.exitCode, 1);
    if (row.english) {
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: vrell [OPTION...] [FILE]\n")))
            << help.out.toStdString();
        EXPECT_TRUE(wrong.err.startsWith(
            QStringLiteral("vrell: unrecognized option: --cut-deeper\nUsage: vrell")))
            << wrong.err.toStdString();
        // Only the end is compared, because other lines may come before the program's own message
        // on the error stream.
        EXPECT_TRUE(noDisplay.err.endsWith(
            QStringLiteral("vrell: no screen to show the window on was found. Give one in "
                           "DISPLAY for X11, or in WAYLAND_DISPLAY for Wayland (for example: "
                           "DISPLAY=:0 vrell)\n")))
            << noDisplay.err.toStdString();
        // Both streams of all three answers are searched, so a single untranslated line anywhere
        // fails the English rows, beyond the openings compared above.
        for (const Answer *said : {&help, &wrong, &noDisplay}) {
            EXPECT_FALSE(hasJapanese(said->out + said->err))
                << (said->out + said->err).toStdString();
        }
    } else {
        EXPECT_TRUE(
            help.out.startsWith(QStringLiteral("使い方: vrell [オプション...] [ファイル]\n")))
            << help.out.toStdString();
        EXPECT_TRUE(wrong.err.startsWith(
            QStringLiteral("vrell: 認識できないオプションです: --cut-deeper\n使い方: vrell")))
            << wrong.err.toStdString();
        EXPECT_TRUE(noDisplay.err.endsWith(
            QStringLiteral("vrell: ウィンドウを表示する画面が見つかりません。X11 なら DISPLAY "
                           "に、Wayland なら WAYLAND_DISPLAY に画面を指定して起動してください（例: "
                           "DISPLAY=:0 vrell）\n")))
            << noDisplay.err.toStdString();
    }
}

// The last row gives LANG=en_US.UTF-8 with LANGUAGE=ja:en: the list's first entry decides, so the
// answers are Japanese. CUtf8 checks in the real program what the table above checks in
// languageFor alone.
INSTANTIATE_TEST_SUITE_P(
    Locales, ProgramAnswers,
    testing::Values(LocaleRow{"English", "en_US.UTF-8", nullptr, true},
                    LocaleRow{"GermanFallsBackToEnglish", "de_DE.UTF-8", nullptr, true},
                    LocaleRow{"Japanese", "ja_JP.UTF-8", nullptr, false},
                    LocaleRow{"CUtf8", "C.UTF-8", nullptr, false},
                    LocaleRow{"JapaneseFirstInLanguage", "en_US.UTF-8", "ja:en", false}),
    RowName());

} // namespace
