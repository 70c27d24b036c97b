#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

// Lets a window take a bitmap file dragged onto it from a file manager. The drop is offered as a
// copy only, so that no file manager removes the file once it has been dropped.
class PictureDropTarget : public QObject
{
    Q_OBJECT

public:
    // Makes window accept drops, and watches them; the window owns the target.
    explicit PictureDropTarget(QWidget *window);

    // The one local file with a .bmp name, in any letter case, that data carries; empty when it
    // carries anything else.
    static QString pictureFile(const QMimeData *data);

signals:
    // Sent once the drop has been accepted.
    void pictureDropped(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
