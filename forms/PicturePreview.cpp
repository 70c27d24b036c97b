#include "forms/PicturePreview.h"

#include "forms/PictureImage.h"
#include "picture/Picture.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QVBoxLayout>

PicturePreview::PicturePreview(QWidget *parent)
    : QWidget(parent), image_(new QLabel(this)), size_(new QLabel(this))
{
    image_->setFixedSize(kThumbnailSide, kThumbnailSide);
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameShape(QFrame::StyledPanel);
    size_->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image_);
    layout->addWidget(size_);
    layout->addStretch();
}

void PicturePreview::showFile(const QString &fileName)
{
    Picture picture;
    try {
        picture.loadFromFile(QFile::encodeName(fileName).toStdString());
    } catch (const PictureError &) {
        // Whatever is wrong with the file, Open will say so if the user picks it.
        clear();
        return;
    }
    // The scaled copy owns its pixels; the picture it was made from ends here.
    const QImage image = imageOfPicture(picture);
    if (image.width() > kThumbnailSide || image.height() > kThumbnailSide) {
        // A sliver of a picture keeps at least one pixel across.
        const QSize fitted = image.size()
                                 .scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio)
                                 .expandedTo(QSize(1, 1));
        thumbnail_ = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        thumbnail_ = image.copy();
    }
    image_->setPixmap(QPixmap::fromImage(thumbnail_));
    size_->setText(QStringLiteral("%1 × %2 ピクセル").arg(picture.width()).arg(picture.height()));
}

void PicturePreview::clear()
{
    thumbnail_ = QImage();
    image_->clear();
    size_->clear();
}

QString PicturePreview::sizeText() const
{
    return size_->text();
}
