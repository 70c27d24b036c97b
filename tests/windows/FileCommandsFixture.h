#pragma once

#include "tests/files/BitmapFolder.h"
#include "tests/windows/MainWindowFixture.h"

#include <QImage>
#include <QMimeData>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <vector>

// A shown main window whose File commands run with scripted dialogs on files in a temporary
// folder. What the error box would show is recorded, together with what the user sees by then.
class FileCommandsFixture : public MainWindowFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    struct Report
    {
        QString message;
        bool bleeding = false; // whether tmVrell ran by the time the box came up
        QRgb marker = 0;       // what the screen showed at kMarker by then
    };

    // Chooses a menu item as the user does, and lets its handler and what it queued run.
    void choose(const char *item);
    // Opens fileName through the open dialog.
    void open(const QString &fileName);
    // Lets a picture being opened arrive, and what that queued run.
    void waitForPicture();
    // Drags data over the client area and drops it there, as a file manager does. Tells whether
    // the window took the drop, as a copy; then lets what it queued run.
    bool drop(const QMimeData &data,
              Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // Puts a pixel on the screen only, at kMarker; the next repaint makes it white again.
    void markScreen();

    QSize pictureSize() const;
    // A copy of the picture's pixels.
    QImage pictureCopy() const;
    // Whether no drag of the frame can reach any size but the present one, as the window's size
    // hints tell the window manager: the present size as the minimum, and then either as the
    // maximum too, or as the base of steps larger than the screen.
    bool frameIsFixed() const;

    // Checks what a successful Open of fileName leaves: no error, picture-size mode with the client
    // area and the frame fitted to the picture, the file's pixels in the picture and on the
    // screen, and the bleeding running again.
    void expectOpened(const QString &fileName, QSize size);

    static constexpr QPoint kMarker{3, 4};
    BitmapFolder folder;
    std::vector<Report> reports;
};
