#pragma once

#include <QString>

// A modal file dialog as the picture commands run it: it tells whether the user confirmed a file
// name, and which. The main window runs its two dialogs through this, so that tests can answer in
// the user's place.
class FileDialog
{
public:
    virtual ~FileDialog() = default;

    // Runs the dialog until the user confirms or cancels; true when a file name was confirmed.
    virtual bool execute() = 0;
    // The confirmed file name, as the dialog returns it.
    virtual QString fileName() const = 0;
    // The dialog's next run starts in this folder.
    virtual void setFolder(const QString &folder) = 0;

protected:
    FileDialog() = default;
    FileDialog(const FileDialog &) = default;
    FileDialog &operator=(const FileDialog &) = default;
};
