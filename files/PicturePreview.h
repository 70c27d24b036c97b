#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

// The open dialog's preview pane: the selected file as the program itself would open it, scaled
// down to fit the pane, and its size in pixels. A file that does not open as a picture leaves the
// pane blank.
class PicturePreview : public QWidget
{
    Q_OBJECT

public:
    explicit PicturePreview(QWidget *parent = nullptr);

    // The largest thumbnail the pane shows; a larger picture is scaled down to fit.
    static constexpr int kThumbnailSide = 160;

    void showFile(const QString &fileName);
    void clear();

    // What the pane shows now: a null thumbnail and no text while blank.
    const QImage &thumbnail() const { return thumbnail_; }
    QString sizeText() const;

private:
    QLabel *image_;
    QLabel *size_;
    QImage thumbnail_;
};
