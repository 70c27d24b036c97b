#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

class PictureLoad;

class QLabel;

// The open dialog's preview pane: the selected file as the program itself would open it, scaled
// down to fit the pane, and its size in pixels. A file that does not open as a picture leaves the
// pane blank. A file of a foreign format is read by the sandboxed helper while the dialog goes
// on; choosing another file before it is done drops that reading.
class PicturePreview : public QWidget
{
    Q_OBJECT

public:
    explicit PicturePreview(QWidget *parent = nullptr);
    ~PicturePreview() override;

    // The largest thumbnail the pane shows; a larger picture is scaled down to fit.
    static constexpr int kThumbnailSide = 160;

    void showFile(const QString &fileName);
    void clear();
    // Whether a file is still being read for the pane.
    bool isReading() const { return load_ != nullptr; }

    // What the pane shows now: a null thumbnail and no text while blank.
    const QImage &thumbnail() const { return thumbnail_; }
    QString sizeText() const;

private:
    void showRead();

    std::unique_ptr<PictureLoad> load_;
    QLabel *image_;
    QLabel *size_;
    QImage thumbnail_;
};
