#include "files/PicturePreview.h"

#include "bmp/Thumbnail.h"
#include "files/PictureLoad.h"
#include "files/ProgramLimits.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <cstdint>
#include <cstring>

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

PicturePreview::~PicturePreview() = default;

void PicturePreview::showFile(const QString &fileName)
{
    // The thumbnail is made while the file is decoded, so the picture is never held whole, and
    // the pane refuses what Open would refuse: a picture it could not show is not offered as one.
    clear();
    load_ = std::make_unique<PictureLoad>(fileName, PictureLoad::Purpose::Preview, kThumbnailSide,
                                          programPictureLimits());
    if (load_->isFinished()) {
        showRead();
        return;
    }
    connect(load_.get(), &PictureLoad::finished, this, &PicturePreview::showRead);
}

void PicturePreview::showRead()
{
    const std::unique_ptr<PictureLoad> load = std::move(load_);
    if (!load) {
        return;
    }
    Thumbnail thumbnail;
    try {
        thumbnail = load->takeThumbnail();
    } catch (const PictureError &) {
        // Whatever is wrong with the file, Open will say so if the user picks it.
        return;
    }
    thumbnail_ = QImage();
    if (!thumbnail.pixels.empty()) {
        thumbnail_ = QImage(thumbnail.width, thumbnail.height, QImage::Format_RGB32);
        const auto rowBytes = static_cast<std::size_t>(thumbnail.width) * sizeof(std::uint32_t);
        for (int y = 0; y < thumbnail.height; ++y) {
            std::memcpy(thumbnail_.scanLine(y),
                        thumbnail.pixels.data() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(thumbnail.width),
                        rowBytes);
        }
    }
    image_->setPixmap(QPixmap::fromImage(thumbnail_));
    size_->setText(tr("%1 × %2 ピクセル").arg(thumbnail.pictureWidth).arg(thumbnail.pictureHeight));
}

void PicturePreview::clear()
{
    // A file still being read for the pane is dropped, and its helper ended.
    load_.reset();
    thumbnail_ = QImage();
    image_->clear();
    size_->clear();
}

QString PicturePreview::sizeText() const
{
    return size_->text();
}
