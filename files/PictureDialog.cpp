#include "files/PictureDialog.h"

#include "files/FileListDelegate.h"
#include "files/PictureFile.h"
#include "files/PicturePreview.h"

#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>

namespace {

// The list shows the files of the selected filter. Qt matches the patterns whatever the letter
// case, so PIC.BMP is listed too. The open dialog's first filter, selected at first, lists every
// format the program opens, so that a photo is found without a change of filter; bitmaps alone
// come second. The save dialog offers bitmaps first and the one other format it writes.
const char *const kBitmapFilter = QT_TRANSLATE_NOOP("PictureDialog", "ビットマップ (*.bmp)");
const char *const kPicturesFilter = QT_TRANSLATE_NOOP("PictureDialog", "画像ファイル (%1)");
const char *const kPngFilter = QT_TRANSLATE_NOOP("PictureDialog", "PNG 画像 (*.png)");
const char *const kOpenTitle = QT_TRANSLATE_NOOP("PictureDialog", "切り刻む絵");
const char *const kSaveTitle = QT_TRANSLATE_NOOP("PictureDialog", "切り刻んだ絵");
const char *const kRecordingTitle = QT_TRANSLATE_NOOP("PictureDialog", "血の流れる録画");
const char *const kRecordingFilter =
    QT_TRANSLATE_NOOP("PictureDialog", "WebP アニメーション (*.webp)");
const char *const kRecordingSuffix = "webp";
const char *const kVideoFilter = QT_TRANSLATE_NOOP("PictureDialog", "MP4 動画 (*.mp4)");
const char *const kVideoSuffix = "mp4";
const char *const kGifFilter = QT_TRANSLATE_NOOP("PictureDialog", "GIF アニメーション (*.gif)");
const char *const kGifSuffix = "gif";
const char *const kBitmapSuffix = "bmp";
const char *const kPngSuffix = "png";

} // namespace

PictureDialog::PictureDialog(Purpose purpose, QWidget *parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    // The list writes sizes and dates in the program's language, whatever the system's locale.
    setItemDelegate(new FileListDelegate(this));
    if (purpose == Purpose::OpenPicture) {
        const QString pictures =
            tr(kPicturesFilter).arg(PictureFile::openPatterns().join(QLatin1Char(' ')));
        setNameFilters({pictures, tr(kBitmapFilter)});
        selectNameFilter(pictures);
        setWindowTitle(tr(kOpenTitle));
        setAcceptMode(QFileDialog::AcceptOpen);
        // Any name is taken as typed, also one of a file that does not exist: the load then
        // tells the user what is wrong with it.
        setFileMode(QFileDialog::AnyFile);
        addPreview();
    } else if (purpose == Purpose::SaveRecording) {
        setNameFilters({tr(kRecordingFilter), tr(kVideoFilter), tr(kGifFilter)});
        setWindowTitle(tr(kRecordingTitle));
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // As Save does: Qt's own dialog asks before it replaces a file of the chosen name, and a
        // name typed without a suffix gets the selected format's; a typed suffix decides the
        // format whatever type is selected.
        setDefaultSuffix(QString::fromLatin1(kRecordingSuffix));
        connect(this, &QFileDialog::filterSelected, this, [this](const QString &filter) {
            const char *suffix = kRecordingSuffix;
            if (filter == tr(kVideoFilter)) {
                suffix = kVideoSuffix;
            } else if (filter == tr(kGifFilter)) {
                suffix = kGifSuffix;
            }
            setDefaultSuffix(QString::fromLatin1(suffix));
        });
        selectNameFilter(tr(kRecordingFilter));
    } else {
        setNameFilters({tr(kBitmapFilter), tr(kPngFilter)});
        setWindowTitle(tr(kSaveTitle));
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // Qt's own dialog asks before it replaces a file of the chosen name: a file replaced by
        // mistake would be lost. A name typed without a suffix gets the selected format's; a typed
        // suffix decides the format whatever filter is selected.
        setDefaultSuffix(QString::fromLatin1(kBitmapSuffix));
        connect(this, &QFileDialog::filterSelected, this, [this](const QString &filter) {
            setDefaultSuffix(
                QString::fromLatin1(filter == tr(kPngFilter) ? kPngSuffix : kBitmapSuffix));
        });
        selectNameFilter(tr(kBitmapFilter));
    }
}

bool PictureDialog::execute()
{
    return exec() == QDialog::Accepted;
}

void PictureDialog::setFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir()) {
        setDirectory(folder);
    }
}

QString PictureDialog::fileName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

void PictureDialog::done(int result)
{
    QFileDialog::done(result);
    // The name line completes what is typed from the dialog's file model, which reads folders on
    // a thread of its own. Typed quickly and confirmed at once, a name leaves its completion list
    // up, or the folder's listing arrives after the dialog has gone and brings the list up then:
    // with nothing under it, the list would stay on the screen and take the user's next press
    // for itself. While the dialog is closed its completers serve no line, which hides their lists
    // and keeps them hidden; a line takes its completer back when it next gets the focus.
    for (QLineEdit *line : findChildren<QLineEdit *>()) {
        if (QCompleter *completer = line->completer()) {
            completer->setWidget(nullptr);
        }
    }
}

void PictureDialog::addPreview()
{
    preview_ = new PicturePreview(this);
    addPane(*this, preview_);
    connect(this, &QFileDialog::currentChanged, preview_, &PicturePreview::showFile);
}

void PictureDialog::addPane(QWidget &dialog, QWidget *pane)
{
    // Qt's own dialog lays out its parts in a grid: the list spans the first columns of row 1,
    // the name and type rows follow. The pane takes a column of its own right of them all.
    QLayout *layout = dialog.layout();
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        grid->addWidget(pane, 1, grid->columnCount(), std::max(grid->rowCount() - 1, 1), 1);
        return;
    }
    // Another Qt may lay the dialog out otherwise: the pane goes where that layout puts it.
    if (!layout) {
        layout = new QHBoxLayout(&dialog);
    }
    layout->addWidget(pane);
}
