/*
 * Before Qt paints a cell it asks for the cell's style option; the size and date columns get their
 * text replaced there by cellText, which reads the values from the file model.
 */
#include "files/FileListDelegate.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

} // namespace

FileListDelegate::FileListDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QString FileListDelegate::cellText(const QModelIndex &index) const
{
    // Null for a model that is not a QFileSystemModel; every column then falls through to its
    // display text.
    const auto *files = qobject_cast<const QFileSystemModel *>(index.model());
    if (files && index.column() == kDateColumn) {
        return QLocale().toString(files->lastModified(index), QLocale::ShortFormat);
    }
    // A folder shows no size, as in Qt's own list.
    if (files && index.column() == kSizeColumn && !files->isDir(index)) {
        return QLocale().formattedDataSize(files->size(index));
    }
    return index.data(Qt::DisplayRole).toString();
}

void FileListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call comes first: it fills in the model's own text and would overwrite ours.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == kSizeColumn || index.column() == kDateColumn) {
        option->text = cellText(index);
    }
}
