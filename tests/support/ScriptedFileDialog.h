#pragma once

#include "files/FileDialog.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

// A file dialog that answers as a test scripted it instead of asking a user: it cancels unless a
// file name was given, and it can run a check while it stands for the open dialog.
class ScriptedFileDialog final : public FileDialog
{
public:
    // Every later run confirms this name.
    void confirm(QString fileName) { answer_ = std::move(fileName); }
    // Every later run cancels.
    void cancel() { answer_.reset(); }
    // Runs inside every later run, while the dialog would be on the screen.
    void whileOpen(std::function<void()> check) { whileOpen_ = std::move(check); }
    int runs() const { return runs_; }
    // The folder the window last told the dialog to start in; empty when it told none.
    QString folder() const { return folder_; }

    bool execute() override
    {
        ++runs_;
        if (whileOpen_) {
            whileOpen_();
        }
        return answer_.has_value();
    }
    QString fileName() const override { return answer_.value_or(QString()); }
    void setFolder(const QString &folder) override { folder_ = folder; }

private:
    std::optional<QString> answer_;
    std::function<void()> whileOpen_;
    QString folder_;
    int runs_ = 0;
};
