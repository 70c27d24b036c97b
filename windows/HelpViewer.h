#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;

// The program's help viewer: a window that shows the help file, a Markdown document, with its
// contents at the top. One viewer serves the whole program; asking again brings it to the front.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    // The commands the help file is opened with.
    enum Command
    {
        HELP_FINDER = 11, // open at the contents
    };

    // The program's help file, as set at start; the help command hands it to the viewer unchanged.
    static QString helpFile();
    static void setHelpFile(const QString &fileName);
    // The help command: shows the help file at command's place for caller and returns without
    // waiting for the viewer.
    static HelpViewer *helpCommand(int command, QWidget *caller);

    // Opens fileName at command's place in the viewer and returns at once. caller is the window
    // that asked; the viewer closes with it.
    static HelpViewer *showHelp(QWidget *caller, const QString &fileName, int command);

    // The viewer that is open, or null.
    static HelpViewer *current();

    // The folders a relative help file name is looked up in, in order: the current folder, the
    // program's folder, then the installed data folder; each folder once.
    static QStringList searchFolders();
    // The help file that fileName names, or an empty string when it is in none of the folders.
    // fileName is Windows-style: a backslash separates folders, as a slash does.
    static QString locate(const QString &fileName);
    // The name of the help file fileName in the language the program speaks ("Vrell.en.hlp" for
    // "Vrell.hlp" in English); fileName itself in Japanese.
    static QString translatedName(const QString &fileName);

    // What the viewer shows now, as plain text.
    QString shownText() const;

private:
    explicit HelpViewer(QWidget *parent = nullptr);
    void open(const QString &fileName);

    QTextBrowser *browser_;
};
