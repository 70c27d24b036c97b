#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class TfrmVrellLen;
}

// The bleed-volume window: a vertical slider from 0 to 200 that sets the main window's bleed volume
// as it moves, the value as a number, and a preview of drips whose lengths follow the value. It
// floats above the main window, which owns it; any number of them may be open at once.
class TfrmVrellLen : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmVrellLen(QWidget *owner);
    ~TfrmVrellLen() override;

    void FormCreate();
    // Makes the slider's position the bleed volume, shows it, and repaints the preview at once.
    void tbVolumeChange();
    // Draws the preview; runs inside pbVrell's paint event.
    void pbVrellPaint();
    void btnBackClick();
    void btnCloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindEvents();

    std::unique_ptr<Ui::TfrmVrellLen> ui;
    std::uint8_t volAtOpen = 0;       // the bleed volume when the window was created
    std::vector<std::uint8_t> barLen; // one drip length per preview column, and one more
};

// The bleed-volume window opened most recently, while it exists.
extern TfrmVrellLen *frmVrellLen;
