// The Edit menu: the carved picture copied to the clipboard, and a picture pasted from it.

#include "bmp/BitmapFile.h"
#include "files/PictureDropTarget.h"
#include "files/PictureImage.h"
#include "files/PictureLoad.h"
#include "files/ProgramLimits.h"
#include "ui_Main.h"
#include "windows/Main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace {

// What the messages call a picture that came from the clipboard instead of a file.
const char *const kClipboardPicture = QT_TRANSLATE_NOOP("TfrmMain", "クリップボードの画像");

// The picture types other programs put on the clipboard, best first: the lossless ones before
// JPEG. Their bytes go to the program's own reading, the decoding helper included, like a file's.
const char *const kPastedTypes[] = {"image/png",  "image/bmp",  "image/x-bmp", "image/x-MS-bmp",
                                    "image/webp", "image/tiff", "image/gif",   "image/jpeg"};

QString pastedType(const QMimeData &data)
{
    for (const char *type : kPastedTypes) {
        if (data.hasFormat(QString::fromLatin1(type))) {
            return QString::fromLatin1(type);
        }
    }
    return {};
}

} // namespace

// Edit, Copy: the picture as it is now, as an image; Qt offers it to other programs in the usual
// image types (PNG, BMP, JPEG and the others its writers know).
void TfrmMain::mnCopyClick()
{
    if (bmpPicture->isEmpty()) {
        return;
    }
    auto *copied = new QMimeData;
    copied->setImageData(imageOfPicture(*bmpPicture).copy());
    // The clipboard owns it from now on; while it still offers it, it is the program's own. Known
    // before the clipboard says that it changed.
    copied_ = copied;
    QGuiApplication::clipboard()->setMimeData(copied);
}

// Edit, Paste: Open's steps after its dialog, for the clipboard's picture or the one picture file
// a file manager copied.
void TfrmMain::mnPasteClick()
{
    const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
    if (!offered) {
        return;
    }
    const QString fileName = PictureDropTarget::pictureFile(offered);
    if (!fileName.isEmpty()) {
        openDroppedPicture(fileName);
        return;
    }
    const QString name = tr(kClipboardPicture);
    std::unique_ptr<PictureLoad> load;
    if (const QString type = pastedType(*offered); !type.isEmpty()) {
        load = std::make_unique<PictureLoad>(
            offered->data(type), name, PictureLoad::Purpose::Picture, 0, programPictureLimits());
    } else if (offered == copied_ && offered->hasImage()) {
        // The program's own copy, an image in its own memory, read back as the bitmap it is.
        const std::vector<std::uint8_t> bitmap =
            bitmapBytes(pictureOfImage(qvariant_cast<QImage>(offered->imageData())));
        load = std::make_unique<PictureLoad>(
            QByteArray(reinterpret_cast<const char *>(bitmap.data()),
                       static_cast<qsizetype>(bitmap.size())),
            name, PictureLoad::Purpose::Picture, 0, programPictureLimits());
    } else {
        return;
    }
    openPicture(std::move(load));
}

void TfrmMain::updatePasteItem()
{
    const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
    ui->mnPaste->setEnabled(offered && (!pastedType(*offered).isEmpty() || offered == copied_ ||
                                        !PictureDropTarget::pictureFile(offered).isEmpty()));
}
