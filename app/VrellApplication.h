#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

// The program's application object: its identity as the desktop knows it, its look, its language,
// its keys, the title that captions the error boxes and the help file name. Handlers of the
// windows report their failures through the error guard; a failure that escapes a handler
// unguarded is caught here, as a last net, and reported the same way.
class VrellApplication : public QApplication
{
    Q_OBJECT

public:
    VrellApplication(int &argc, char **argv);

    // The families of the program's font, best first, among those installed: Windows' "ＭＳ
    // Ｐゴシック", which the windows are designed for, and IPAPGothic, its metric twin on Debian.
    // None of them leaves the choice to the font system's sans-serif for Japanese text.
    static QStringList fontFamilies(const QStringList &installed);

    // The running application object, or null when the program's is not the one running.
    static VrellApplication *instance();

    // The program's title, which captions the error boxes. Kept apart from Qt's application display
    // name, which the window system would append to every window's caption.
    QString title() const;
    void setTitle(const QString &title);

    // Kept as set, for the help command, which hands it to the help viewer unchanged.
    QString helpFile() const;
    void setHelpFile(const QString &fileName);

    bool notify(QObject *receiver, QEvent *event) override;
};
