// The settings that last: what one run of the program chooses, the next run has. A run is a main
// window made and ended, in the test program's own configuration folder.

#include "windows/LastingSettings.h"

#include "tests/support/CapturedMessages.h"
#include "tests/support/RowName.h"
#include "tests/windows/VolumeWindowFixture.h"
#include "windows/ErrorGuard.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <string>

namespace {

// Each window the fixture makes counts as one run, and restart() goes from one to the next while
// the settings file stays. MainWindowFixture::SetUp deletes that file, so a test that needs a
// certain content writes it first and then restarts.
class LastingSettings_ : public VolumeWindowFixture
{
protected:
    QAction *soundItem() const { return window->findChild<QAction *>(QStringLiteral("mnSound")); }
    // The runner stands in for the dialog's own event loop: it sets the colour, accepts and
    // returns the result at once. It must be installed before the action is triggered, and the
    // cast holds only as long as that action shows a QColorDialog.
    void chooseColour(QColor colour)
    {
        window->setColorDialogRunner([colour](QDialog &dialog) {
            static_cast<QColorDialog &>(dialog).setCurrentColor(colour);
            dialog.done(QDialog::Accepted);
            return dialog.result();
        });
        window->findChild<QAction *>(QStringLiteral("mnColor"))->trigger();
    }
    // The settings file's lines, read as plain text.
    static QStringList fileLines()
    {
        // Opened anew on each call, so the lines are what the file holds at that moment. With no
        // file yet the list is empty, and a contains() on it is false.
        QFile file(LastingSettings::fileName());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // What a first start has, checked on the window itself.
    void expectStartingValues() const
    {
        // 204 is 0xCC in the lowest byte, which holds red, so this is the colour of kBleed.
        EXPECT_EQ(window->engine().store.bleedColor, TColor{204});
        EXPECT_EQ(window->engine().store.bleedVolume, 100);
        EXPECT_FALSE(soundItem()->isChecked());
        EXPECT_EQ(window->sound().soundSwitch(), SoundSwitch::Off);
    }
};

TEST_F(LastingSettings_, FirstStartHasTheStartingValuesAndWritesNothing)
{
    expectStartingValues();
    EXPECT_TRUE(soundItem()->isCheckable());
    restart();
    expectStartingValues();
    EXPECT_FALSE(QFileInfo::exists(LastingSettings::fileName()));
}

TEST_F(LastingSettings_, FileIsInTheUsersConfigurationFolder)
{
    EXPECT_EQ(
        LastingSettings::fileName(),
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("vrell/vrell.conf")));
}

TEST_F(LastingSettings_, WhatOneRunChoosesTheNextRunHas)
{
    // Two folders, so that the end of the test can tell which dialog remembered which.
    const QTemporaryDir pictures;
    const QTemporaryDir saved;
    chooseColour(QColor(0, 128, 255));
    TfrmVrellLen *volumeWindow = openVolume();
    // End moves the slider to its maximum, which is the 200 expected after the restart.
    QTest::keyClick(slider(volumeWindow), Qt::Key_End);
    soundItem()->trigger();
    saveDialog.confirm(QDir(saved.path()).filePath(QStringLiteral("carved.bmp")));
    window->findChild<QAction *>(QStringLiteral("mnSave"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(QDir(saved.path()).filePath(QStringLiteral("carved.bmp"))));
    // The picture is copied rather than saved a second time, as another Save would make this the
    // save dialog's last folder too.
    ASSERT_TRUE(QFile::copy(QDir(saved.path()).filePath(QStringLiteral("carved.bmp")),
                            QDir(pictures.path()).filePath(QStringLiteral("picture.bmp"))));
    openDialog.confirm(QDir(pictures.path()).filePath(QStringLiteral("picture.bmp")));
    window->findChild<QAction *>(QStringLiteral("mnOpen"))->trigger();

    restart();
    EXPECT_EQ(window->engine().store.bleedColor, colorFromRgb(0, 128, 255));
    EXPECT_EQ(window->engine().store.bleedVolume, 200);
    EXPECT_TRUE(soundItem()->isChecked());
    EXPECT_EQ(window->sound().soundSwitch(), SoundSwitch::On);
    // Each dialog starts in the folder it used last when it first runs.
    openDialog.cancel();
    // Both dialogs belong to the fixture and outlive the window, still holding the answers
    // scripted for the first run. Cancelling lets the two commands show their folder without
    // opening or saving anything.
    saveDialog.cancel();
    window->findChild<QAction *>(QStringLiteral("mnOpen"))->trigger();
    window->findChild<QAction *>(QStringLiteral("mnSave"))->trigger();
    EXPECT_EQ(openDialog.folder(), pictures.path());
    EXPECT_EQ(saveDialog.folder(), saved.path());

    // Turned off again, the sound stays off.
    soundItem()->trigger();
    restart();
    EXPECT_FALSE(soundItem()->isChecked());
    EXPECT_EQ(window->sound().soundSwitch(), SoundSwitch::Off);
}

TEST_F(LastingSettings_, ChangeIsWrittenAtOnce)
{
    chooseColour(QColor(0, 255, 0));
    // Green is the second byte: 255 * 256 = 65280. No restart comes in between, so the value was
    // written while the run goes on.
    EXPECT_TRUE(fileLines().contains(QStringLiteral("bleedColor=65280")))
        << fileLines().join(u'|').toStdString();
    soundItem()->trigger();
    EXPECT_TRUE(fileLines().contains(QStringLiteral("sound=true")));
}

TEST_F(LastingSettings_, VolumeIsWrittenWhenTheSliderComesToRest)
{
    QSlider *tbVolume = slider(openVolume());
    // Holding the slider down imitates a drag: the volume already follows to 150, but the file
    // gets it only on release.
    tbVolume->setSliderDown(true);
    tbVolume->setSliderPosition(150);
    ASSERT_EQ(volume(), 150);
    EXPECT_FALSE(fileLines().contains(QStringLiteral("bleedVolume=150")));
    tbVolume->setSliderDown(false);
    EXPECT_TRUE(fileLines().contains(QStringLiteral("bleedVolume=150")));
}

struct GarbledRow
{
    std::string name;
    QByteArray content;
};

class GarbledSettings : public LastingSettings_, public testing::WithParamInterface<GarbledRow>
{};

TEST_P(GarbledSettings, GiveTheStartingValuesWithoutAMessage)
{
    // A first start writes nothing, so the folder for the file may not exist yet. The window from
    // SetUp started before this file was there; the restart below is what reads it.
    QDir().mkpath(QFileInfo(LastingSettings::fileName()).path());
    QFile file(LastingSettings::fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    const CapturedMessages messages;
    restart();
    expectStartingValues();
    EXPECT_TRUE(messages.program().isEmpty()) << messages.all().join(u'\n').toStdString();
    // The next choice is kept all the same.
    chooseColour(QColor(1, 2, 3));
    restart();
    EXPECT_EQ(window->engine().store.bleedColor, colorFromRgb(1, 2, 3));
}

// Binary gives its length of 18 because it contains zero bytes, at the first of which QByteArray
// would otherwise stop. Some numbers lie just past the range: 201 is one above the slider's
// maximum, and 16777216 is 0x1000000, one above the largest three-byte colour.
INSTANTIATE_TEST_SUITE_P(
    Files, GarbledSettings,
    testing::Values(GarbledRow{"Empty", ""},
                    GarbledRow{"Binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
                    GarbledRow{"VolumeAboveItsRange", "[General]\nbleedVolume=201\n"},
                    GarbledRow{"NegativeVolume", "[General]\nbleedVolume=-1\n"},
                    GarbledRow{"VolumeNotANumber", "[General]\nbleedVolume=much\n"},
                    GarbledRow{"ColourAboveThreeBytes", "[General]\nbleedColor=16777216\n"},
                    GarbledRow{"ColourAsAName", "[General]\nbleedColor=red\n"},
                    GarbledRow{"SoundNeitherOnNorOff", "[General]\nsound=loud\n"}),
    RowName());

// A garbled line costs only itself: the values Qt reads around it are kept, and the next change
// rewrites the file without it.
class GarbledLine : public LastingSettings_, public testing::WithParamInterface<GarbledRow>
{};

TEST_P(GarbledLine, KeepsTheValuesAroundIt)
{
    QDir().mkpath(QFileInfo(LastingSettings::fileName()).path());
    QFile file(LastingSettings::fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    restart();
    // All three values differ from the starting ones (204, 100 and off), so each check shows that
    // its line was read.
    EXPECT_EQ(window->engine().store.bleedColor, colorFromRgb(0, 255, 0));
    EXPECT_EQ(window->engine().store.bleedVolume, 5);
    EXPECT_TRUE(soundItem()->isChecked());
    chooseColour(QColor(1, 2, 3));
    restart();
    EXPECT_EQ(window->engine().store.bleedColor, colorFromRgb(1, 2, 3));
    // The colour was the only new choice, so the volume has to survive the rewriting of the file.
    EXPECT_EQ(window->engine().store.bleedVolume, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GarbledLine,
    testing::Values(
        GarbledRow{"Bytes",
                   "[General]\nbleedColor=65280\n\xff\xfe garbled\nbleedVolume=5\nsound=true\n"},
        GarbledRow{"UnclosedSection", "[General\nbleedColor=65280\nbleedVolume=5\nsound=true\n"}),
    RowName());

// A settings file that cannot be written is told of once, in Japanese, in the window; the change
// holds for this run.
TEST_F(LastingSettings_, FileThatCannotBeWrittenIsToldOfOnce)
{
    // A folder where the file should be cannot be written, even by root.
    ASSERT_TRUE(QDir().mkpath(LastingSettings::fileName()));
    QStringList told;
    // The lambda refers to told, so the usual reporter has to be back before told goes out of
    // scope.
    ErrorGuard::setReporter([&told](const QString &message) { told << message; });
    chooseColour(QColor(0, 255, 0));
    soundItem()->trigger();
    // Lets a queued report arrive while the test's reporter is still in place.
    QCoreApplication::processEvents();
    ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
    EXPECT_EQ(told, QStringList{QStringLiteral("設定をファイル %1 に書き込めません。変えた設定は、"
                                               "次に起動したときには元に戻ります")
                                    .arg(LastingSettings::fileName())});
    EXPECT_EQ(window->engine().store.bleedColor, colorFromRgb(0, 255, 0));
    // SetUp clears the settings with QFile::remove, which does not delete a folder, so one left
    // here would spoil the tests after it.
    ASSERT_TRUE(QDir(LastingSettings::fileName()).removeRecursively());
}

TEST_F(LastingSettings_, UnreadableFileGivesTheStartingValues)
{
    // A folder where the file should be cannot be read, even by root.
    ASSERT_TRUE(QDir().mkpath(LastingSettings::fileName()));
    restart();
    expectStartingValues();
    ASSERT_TRUE(QDir(LastingSettings::fileName()).removeRecursively());
}

} // namespace
