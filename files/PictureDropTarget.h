#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

// Lets a window take a picture file dragged onto it from a file manager. The drop is offered as a
// copy only, so that no file manager removes the file once it has been dropped.
class PictureDropTarget : public QObject
{
    Q_OBJECT

public:
    // Makes window accept drops, and watches them; the window owns the target.
    explicit PictureDropTarget(QWidget *window);

    // The one local picture file that data carries: a file of a picture format's suffix, in any
    // letter case, or whose content is a picture. Empty when it carries anything else.
    static QString pictureFile(const QMimeData *data);

signals:
    // Sent once the drop has been accepted.
    void pictureDropped(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
