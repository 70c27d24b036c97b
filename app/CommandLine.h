#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the program is told on its command line, read before anything of Qt's starts, so that
// --help, --version and a wrong option are answered without a window or a display:
//
//   vrell [OPTION...] [FILE...]
//
// FILE is a picture to open at start, as a path or a file:// URI; after "--" every argument is a
// file. The options that every Qt program takes (-platform NAME, -display HOST:SCREEN, ...) are
// left to Qt, which reads them when the application object is made.
class CommandLine
{
public:
    enum class Action
    {
        // Start the program, with the files to open.
        Run,
        Help,
        Version,
        // An option that neither the program nor Qt knows.
        Wrong,
    };

    // Reads the arguments, the program's name left out.
    static CommandLine parse(const QStringList &arguments);
    // The same from main()'s arguments, file names in the file system's encoding.
    static CommandLine parse(int argc, char **argv);

    Action action() const { return action_; }
    // The files named, in order, as paths (a file:// URI turned into its path).
    const QStringList &files() const { return files_; }
    // The option that made the command line wrong.
    const QString &wrongOption() const { return wrongOption_; }

    // Answers --help and --version on standard output and a wrong option on standard error,
    // and returns the program's exit status; nothing when the program is to run.
    std::optional<int> answer() const;

    // The usage, in the user's language, as --help prints it.
    static QString usage();

private:
    Action action_ = Action::Run;
    QStringList files_;
    QString wrongOption_;
};
