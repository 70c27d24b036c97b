// A process of its own, so that it sees what a fresh start of the program loads before its main
// window's first frame, and nothing that other tests had Qt load before.

#include "app/VrellApplication.h"
#include "tests/support/PrivateConfiguration.h"
#include "windows/LastingSettings.h"
#include "windows/Main.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace {

int g_argc = 1;
char g_program[] = "first_frame_tests";
char *g_argv[] = {g_program, nullptr};

// The file names of Qt's image plugins mapped into this process.
QSet<QString> loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return {};
    }
    static const QRegularExpression plugin(QStringLiteral("/imageformats/([^/\\s]+)$"),
                                           QRegularExpression::MultilineOption);
    QSet<QString> names;
    const QString text = QString::fromLocal8Bit(maps.readAll());
    for (auto match = plugin.globalMatch(text); match.hasNext();) {
        names.insert(match.next().captured(1));
    }
    return names;
}

// Asking every image plugin whether it knows a file loads all of them, with libwebp, libtiff,
// libjpeg, libmng and the rest behind them: a tenth of the start-up time. The menu bar's
// extension icon and the knife cursors did so; only the program icon's own format may be there.
TEST(FirstFrame, LoadsNoImagePluginButTheIconFormats)
{
    VrellApplication application(g_argc, g_argv);
    TfrmMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QSet<QString> loaded = loadedImagePlugins();
    loaded.remove(QStringLiteral("libqico.so"));
    EXPECT_TRUE(loaded.isEmpty())
        << QStringList(loaded.begin(), loaded.end()).join(QLatin1Char(' ')).toStdString();
}

// The text of /proc/self/maps: every file mapped into this process.
QString mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return {};
    }
    return QString::fromLocal8Bit(maps.readAll());
}

// The audio library brings D-Bus, libsndfile and a dozen codecs with it, which cost a silent
// program time and memory for nothing. With sound off neither it nor the program's sound module is
// loaded; with sound on from an earlier run, they come a second after the window is up, so that
// the first frame never waits for them either.
TEST(FirstFrame, LoadsNoAudioLibraryWhateverTheSoundSwitch)
{
    VrellApplication application(g_argc, g_argv);
    for (const char *settings : {"", "[General]\nsound=true\n"}) {
        QDir().mkpath(QFileInfo(LastingSettings::fileName()).path());
        QFile file(LastingSettings::fileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        TfrmMain window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QString maps = mappedFiles();
        EXPECT_FALSE(maps.contains(QStringLiteral("libpulse"))) << settings;
        EXPECT_FALSE(maps.contains(QStringLiteral("vrell-pulse"))) << settings;
    }
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    const PrivateConfiguration configuration;
    return RUN_ALL_TESTS();
}
