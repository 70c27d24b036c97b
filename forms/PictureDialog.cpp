#include "forms/PictureDialog.h"

#include "forms/PictureFile.h"
#include "forms/PicturePreview.h"

#include <QGridLayout>
#include <QStringList>

namespace {

// The list shows the files of the selected filter. Qt matches the patterns whatever the letter
// case, so PIC.BMP is listed too. Bitmaps come first and are selected at first; the open dialog's
// second filter lists every format the program opens, the save dialog's the one other format it
// writes.
const char *const kBitmapFilter = "ビットマップ (*.bmp)";
const char *const kPicturesFilter = "画像ファイル (%1)";
const char *const kPngFilter = "PNG 画像 (*.png)";
const char *const kOpenTitle = "切り刻む絵";
const char *const kSaveTitle = "切り刻んだ絵";
const char *const kBitmapSuffix = "bmp";
const char *const kPngSuffix = "png";

} // namespace

PictureDialog::PictureDialog(Purpose purpose, QWidget *parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    if (purpose == Purpose::OpenPicture) {
        setNameFilters({QString::fromUtf8(kBitmapFilter),
                        QString::fromUtf8(kPicturesFilter)
                            .arg(PictureFile::openPatterns().join(QLatin1Char(' ')))});
        setWindowTitle(QString::fromUtf8(kOpenTitle));
        setAcceptMode(QFileDialog::AcceptOpen);
        // Any name is taken as typed, also one of a file that does not exist: the load then
        // tells the user what is wrong with it.
        setFileMode(QFileDialog::AnyFile);
        addPreview();
    } else {
        setNameFilters({QString::fromUtf8(kBitmapFilter), QString::fromUtf8(kPngFilter)});
        setWindowTitle(QString::fromUtf8(kSaveTitle));
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // A file of the chosen name is replaced without a question.
        setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without a suffix gets the selected format's; a typed suffix decides the
        // format whatever filter is selected.
        setDefaultSuffix(QString::fromLatin1(kBitmapSuffix));
        connect(this, &QFileDialog::filterSelected, this, [this](const QString &filter) {
            setDefaultSuffix(QString::fromLatin1(
                filter == QString::fromUtf8(kPngFilter) ? kPngSuffix : kBitmapSuffix));
        });
    }
    selectNameFilter(QString::fromUtf8(kBitmapFilter));
}

bool PictureDialog::execute()
{
    return exec() == QDialog::Accepted;
}

QString PictureDialog::fileName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

void PictureDialog::addPreview()
{
    // Qt's own dialog lays out its parts in a grid: the list spans the first columns of row 1,
    // the name and type rows follow. The pane takes a column of its own right of them all.
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!grid) {
        return;
    }
    preview_ = new PicturePreview(this);
    grid->addWidget(preview_, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    connect(this, &QFileDialog::currentChanged, preview_, &PicturePreview::showFile);
}
