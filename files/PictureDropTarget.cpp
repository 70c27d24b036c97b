/*
 * Filters the window's drag events: pictureFile looks for one acceptable file in the dragged data,
 * and its answer decides whether the event is accepted and, on a drop, signalled.
 */
#include "files/PictureDropTarget.h"

#include "files/PictureFile.h"

#include <QDropEvent>
#include <QEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

PictureDropTarget::PictureDropTarget(QWidget *window) : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QString PictureDropTarget::pictureFile(const QMimeData *data)
{
    if (!data || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    // Two files dragged together, or a single web link, give an empty name.
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    const QString fileName = urls.front().toLocalFile();
    return PictureFile::isPictureFile(fileName) ? fileName : QString();
}

bool PictureDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    // Entering and moving are drop events too: they ask whether a drop here would be taken.
    auto *drop = static_cast<QDropEvent *>(event);
    const QString fileName = pictureFile(drop->mimeData());
    // A source that offers only a move is refused, even with a picture file.
    if (fileName.isEmpty() || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    // Set before accepting, so that a drag proposed as a move is answered as a copy.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        emit pictureDropped(fileName);
    }
    return true;
}
