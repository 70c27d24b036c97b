#pragma once

#include "files/FileDialog.h"

#include <QFileDialog>

class PicturePreview;

// The picture commands' file dialogs: Qt's own rather than the desktop's, so that the open dialog
// can show a preview of the selected file beside the list.
class PictureDialog final : public QFileDialog, public FileDialog
{
    Q_OBJECT

public:
    enum class Purpose
    {
        OpenPicture,
        SavePicture,
        // Where a recording of the bleeding goes: an animated WebP file.
        SaveRecording,
    };

    explicit PictureDialog(Purpose purpose, QWidget *parent = nullptr);

    bool execute() override;
    QString fileName() const override;
    // A folder that is gone leaves the dialog where it is.
    void setFolder(const QString &folder) override;

    // The preview pane of the open dialog; null in the save dialog.
    PicturePreview *preview() const { return preview_; }

    // Closes the dialog, leaving nothing of it on the screen.
    void done(int result) override;

    // Lays pane out in dialog as a column of its own right of everything else, where the dialog
    // is laid out in a grid, as Qt's own file dialog is; with whatever layout it has otherwise,
    // so that the pane is always shown.
    static void addPane(QWidget &dialog, QWidget *pane);

private:
    void addPreview();

    PicturePreview *preview_ = nullptr;
};
