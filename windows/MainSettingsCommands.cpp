// The Settings menu: the bleed colour and the bleed volume.
#include "core/TColor.h"
#include "windows/Main.h"
#include "windows/VrellLen.h"

#include <QColor>
#include <QColorDialog>
#include <QDialog>
#include <QString>
#include <cstdint>

// Settings, bleed colour. The dialog is modal, but its event loop keeps the bleeding timer
// running; a chosen colour paints every pixel from then on, later steps of running drips included.
void TfrmMain::mnColorClick()
{
    if (!dlgColor) {
        dlgColor = new QColorDialog(this);
        dlgColor->setObjectName(QStringLiteral("dlgColor"));
    }
    const TColor current = engine_.store.bleedColor;
    dlgColor->setCurrentColor(QColor(redOf(current), greenOf(current), blueOf(current)));
    const int result = colorDialogRunner_ ? colorDialogRunner_(*dlgColor) : dlgColor->exec();
    if (result != QDialog::Accepted) {
        return;
    }
    const QColor chosen = dlgColor->selectedColor();
    engine_.store.bleedColor = colorFromRgb(static_cast<std::uint8_t>(chosen.red()),
                                            static_cast<std::uint8_t>(chosen.green()),
                                            static_cast<std::uint8_t>(chosen.blue()));
}

// Settings, bleed volume. Each command opens one more window at the same place; none is modal, so
// the main window, its menu and the cutting stay usable.
void TfrmMain::mnVolumeClick()
{
    frmVrellLen = new TfrmVrellLen(this);
    frmVrellLen->show();
}
