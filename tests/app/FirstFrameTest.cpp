// A process of its own, so that it sees what a fresh start of the program loads before its main
// window's first frame, and nothing that other tests had Qt load before.

#include "app/VrellApplication.h"
#include "windows/Main.h"

#include <QByteArray>
#include <QFile>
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

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    return RUN_ALL_TESTS();
}
