#include "windows/LastingSettings.h"

#include "engine/CutPointStore.h"
#include "windows/ErrorGuard.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <optional>

namespace {

const char *const kFolder = "/vrell/vrell.conf";
const char *const kBleedColor = "bleedColor";
const char *const kBleedVolume = "bleedVolume";
const char *const kSound = "sound";
const char *const kOpenFolder = "openFolder";
const char *const kSaveFolder = "saveFolder";
// A colour uses the low three bytes, 0x00BBGGRR.
constexpr qulonglong kLargestColor = 0xffffffu;

// The number the file holds under key, when it is a whole number within [low, high].
std::optional<qulonglong> numberIn(const QSettings &settings, const char *key, qulonglong low,
                                   qulonglong high)
{
    bool ok = false;
    const qulonglong number = settings.value(QLatin1String(key)).toString().toULongLong(&ok);
    if (!ok || number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

const char *const kCannotWrite = QT_TRANSLATE_NOOP(
    "LastingSettings",
    "設定をファイル %1 に書き込めません。変えた設定は、次に起動したときには元に戻ります");

// A file that cannot be written (a read-only folder, a folder in its place) is told of once a run,
// in the window: every later change would fail the same way.
void write(const char *key, const QVariant &value)
{
    QSettings settings(LastingSettings::fileName(), QSettings::IniFormat);
    settings.setValue(QLatin1String(key), value);
    settings.sync();
    static bool said = false;
    if (settings.status() == QSettings::AccessError && !said) {
        said = true;
        ErrorGuard::report(
            QCoreApplication::translate("LastingSettings", kCannotWrite).arg(settings.fileName()));
    }
}

} // namespace

LastingSettings::Values LastingSettings::startingValues()
{
    return {kDefaultBleedColor, kDefaultBleedVolume, SoundSwitch::Off, {}, {}};
}

LastingSettings::Values LastingSettings::read()
{
    Values values = startingValues();
    // Qt reads what it can of a file with a garbled line, and says so by its status: every value
    // it read is checked on its own below, and one that is wrong keeps its starting value alone.
    const QSettings settings(fileName(), QSettings::IniFormat);
    if (const auto color = numberIn(settings, kBleedColor, 0, kLargestColor)) {
        values.bleedColor = static_cast<TColor>(*color);
    }
    if (const auto volume =
            numberIn(settings, kBleedVolume, static_cast<qulonglong>(kMinBleedVolume),
                     static_cast<qulonglong>(kMaxBleedVolume))) {
        values.bleedVolume = static_cast<int>(*volume);
    }
    const QString sound = settings.value(QLatin1String(kSound)).toString();
    if (sound == QLatin1String("true")) {
        values.sound = SoundSwitch::On;
    }
    values.openFolder = settings.value(QLatin1String(kOpenFolder)).toString();
    values.saveFolder = settings.value(QLatin1String(kSaveFolder)).toString();
    return values;
}

// A value is written only when it differs from the one the file gives now, the starting value
// where the file has none: opening the volume window, which sets the volume it shows, or
// confirming a file in the folder used last changes nothing.

void LastingSettings::writeBleedColor(TColor color)
{
    if (read().bleedColor != color) {
        write(kBleedColor, QString::number(color));
    }
}

void LastingSettings::writeBleedVolume(int volume)
{
    if (read().bleedVolume != volume) {
        write(kBleedVolume, QString::number(volume));
    }
}

void LastingSettings::writeSound(SoundSwitch sound)
{
    if (read().sound != sound) {
        write(kSound, QLatin1String(sound == SoundSwitch::On ? "true" : "false"));
    }
}

void LastingSettings::writeOpenFolder(const QString &folder)
{
    if (read().openFolder != folder) {
        write(kOpenFolder, folder);
    }
}

void LastingSettings::writeSaveFolder(const QString &folder)
{
    if (read().saveFolder != folder) {
        write(kSaveFolder, folder);
    }
}

QString LastingSettings::fileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String(kFolder);
}
