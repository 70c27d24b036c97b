// The Settings menu: the bleed colour, the bleed volume and the sound effects. What the user
// sets lasts to the next run.
#include "core/TColor.h"
#include "ui_Main.h"
#include "windows/LastingSettings.h"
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
    LastingSettings::writeBleedColor(engine_.store.bleedColor);
}

// Settings, bleed volume. Each command opens one more window at the same place; none is modal, so
// the main window, its menu and the cutting stay usable.
void TfrmMain::mnVolumeClick()
{
    frmVrellLen = new TfrmVrellLen(this);
    frmVrellLen->show();
}

// Settings, sound effects: the item's check mark is the switch, off until the user first turns it
// on. Switched on, the sound is made ready at once, so that the next cut is heard without waiting
// for it to load.
void TfrmMain::mnSoundClick()
{
    const SoundSwitch chosen = ui->mnSound->isChecked() ? SoundSwitch::On : SoundSwitch::Off;
    sound_.setSwitch(chosen);
    sound_.prepare();
    LastingSettings::writeSound(chosen);
}
