#include "app/CommandLine.h"

#include "app/ProgramLanguage.h"
#include "core/ProgramVersion.h"

#include <QFile>
#include <QUrl>
#include <cstdio>

namespace {

// What the program says of its command line, in the user's language.
const char *const kUsage = QT_TRANSLATE_NOOP(
    "CommandLine",
    "使い方: vrell [オプション...] [ファイル]\n"
    "ナイフで絵を切ると、切り口から血がしたたります。ファイルを指定すると、その絵を開いて"
    "始めます。\n"
    "ファイルはパスか file:// の URI で指定します。\n"
    "\n"
    "  -h, --help     この使い方を表示して終了します\n"
    "      --version  バージョンを表示して終了します\n"
    "  --             これ以降の引数はすべてファイルです\n"
    "\n"
    "Qt のプログラムに共通のオプション (-platform 名前、-display ホスト:画面 など) も"
    "使えます。\n");
const char *const kWrongOption =
    QT_TRANSLATE_NOOP("CommandLine", "vrell: 認識できないオプションです: %1\n");

// Exit statuses as Debian's programs use them: 2 for a command line that is wrong.
constexpr int kSuccess = 0;
constexpr int kWriteFailed = 1;
constexpr int kWrongUsage = 2;

// The options Qt's GUI application object reads itself (QGuiApplication and QApplication, X11's
// included), named with one dash or two: those that take the next argument as their value, and
// those that stand alone. "-style=NAME" and the like carry their value in themselves. The command
// line is read before Qt starts, which needs a display; a test reads the options the installed
// Qt's libraries compare arguments against, and fails when one is missing here.
const char *const kQtOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "name",
    "title",
    "icon",
    "visual",
    "style",
    "stylesheet",
    "qmljsdebugger",
};
const char *const kQtFlags[] = {"reverse", "widgetcount", "testability", "nograb",
                                "dograb",  "qdebug",      "qdevel"};
const char *const kQtOptionsWithEquals[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The option's name without its one or two dashes.
QString bareName(const QString &option)
{
    return option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
}

bool isQtOption(const QString &name, bool *takesValue)
{
    *takesValue = false;
    for (const char *option : kQtOptionsWithValue) {
        if (name == QLatin1String(option)) {
            *takesValue = true;
            return true;
        }
    }
    for (const char *option : kQtFlags) {
        if (name == QLatin1String(option)) {
            return true;
        }
    }
    for (const char *option : kQtOptionsWithEquals) {
        if (name.startsWith(QLatin1String(option))) {
            return true;
        }
    }
    return false;
}

// A file named on the command line: a path, or a file:// URI as a file manager may give it, of
// no host or of this one by the name "localhost" (RFC 8089).
QString pathOf(const QString &argument)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QUrl url(argument, QUrl::StrictMode);
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            url.setHost(QString());
        }
        if (url.isValid() && url.isLocalFile() && url.host().isEmpty()) {
            return url.toLocalFile();
        }
    }
    return argument;
}

// False when the text could not be written (a full disk, a closed pipe).
bool print(std::FILE *stream, const QString &text)
{
    return std::fputs(text.toLocal8Bit().constData(), stream) >= 0 && std::fflush(stream) == 0;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    bool optionsOver = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsOver || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
            line.files_.append(pathOf(argument));
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsOver = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            // What comes first is answered, as GNU's programs do.
            line.action_ = Action::Help;
            return line;
        } else if (argument == QLatin1String("--version")) {
            line.action_ = Action::Version;
            return line;
        } else if (bool takesValue = false; isQtOption(bareName(argument), &takesValue)) {
            i += takesValue ? 1 : 0;
        } else {
            line.action_ = Action::Wrong;
            line.wrongOption_ = argument;
            return line;
        }
    }
    return line;
}

CommandLine CommandLine::parse(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
    }
    return parse(arguments);
}

std::optional<int> CommandLine::answer() const
{
    switch (action_) {
    case Action::Run:
        return std::nullopt;
    case Action::Help:
        return print(stdout, usage()) ? kSuccess : kWriteFailed;
    case Action::Version:
        return print(stdout,
                     QStringLiteral("vrell %1\n").arg(QLatin1String(kProgramReleaseVersion)))
                   ? kSuccess
                   : kWriteFailed;
    case Action::Wrong:
        print(stderr, earlyText("CommandLine", kWrongOption).arg(wrongOption_) + usage());
        return kWrongUsage;
    }
    return kWrongUsage;
}

QString CommandLine::usage()
{
    return earlyText("CommandLine", kUsage);
}
