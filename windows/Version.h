#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmVersion;
}

// The version window: the program's name, version, maker and author. While it is up the main
// window takes no input; OK or the close box gives the input back and frees the window.
class TfrmVersion : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmVersion(QWidget *owner);
    ~TfrmVersion() override;

    void btnOKClick();

    // Where the window goes when shown: centred over the main window's frame, never past the
    // screen's left or top edge.
    static QPoint mainFormCenter(const QRect &mainFrame, QSize ownFrame);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Centres the window over the main window's frame; with its own frame once that is known.
    void centre();
    // Whether the window system has told the size of the window's frame.
    bool hasOwnFrame() const;

    std::unique_ptr<Ui::TfrmVersion> ui;
    bool released_ = false;
    // Whether the window has been centred with its own frame, as the window manager drew it.
    bool centredOnOwnFrame_ = false;
};

// The version window that is up, if any.
extern TfrmVersion *frmVersion;
