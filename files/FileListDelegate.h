#pragma once

#include <QStyledItemDelegate>

// Draws the file dialogs' list of files. Qt's file model writes sizes and dates by the system's
// locale, which need not be the program's; the list shows them by the program's locale, QLocale(),
// and everything else as Qt's own delegate does. Only the drawing changes: the dialog's model,
// with its sorting, selection and name completion, stays Qt's.
class FileListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FileListDelegate(QObject *parent = nullptr);

    // The text the list shows for this cell of the file model.
    QString cellText(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
