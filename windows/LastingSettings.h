#pragma once

#include "core/TColor.h"
#include "sound/SoundEvents.h"

#include <QString>

// The settings that last from one run to the next: the bleed colour and volume, the sound switch,
// and the folders that Open and Save last used. They live in the user's configuration folder, in
// vrell/vrell.conf ($XDG_CONFIG_HOME, ~/.config by default), are read once when the main window is
// made, and each is written when it changes, never on a timer.
class LastingSettings
{
public:
    struct Values
    {
        TColor bleedColor;
        int bleedVolume;
        SoundSwitch sound;
        QString openFolder; // empty: none used yet
        QString saveFolder;
    };

    // What a first start has: the program's starting values, sound off.
    static Values startingValues();
    // The file's values. A missing, unreadable or garbled file gives the starting values, and so
    // does each value the file holds in a form the program does not write; nothing is said.
    static Values read();

    // Each writes its value when it differs from the one read() gives. A file that cannot be
    // written is said once on standard error; the program goes on with the value.
    static void writeBleedColor(TColor color);
    static void writeBleedVolume(int volume);
    static void writeSound(SoundSwitch sound);
    static void writeOpenFolder(const QString &folder);
    static void writeSaveFolder(const QString &folder);

    // Where the settings are.
    static QString fileName();
};
