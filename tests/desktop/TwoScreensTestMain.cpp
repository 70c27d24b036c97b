#include "DBusSession.h"
#include "WestonSession.h"
#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

// The desktop command on a Wayland desktop of two screens of different sizes, side by side: a
// Weston of two outputs, at the scale VRELL_TEST_SCALE gives (1 unless set), with a session bus of
// its own for the stand-in desktop portal, started here and stopped when the tests end.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const char *scale = std::getenv("VRELL_TEST_SCALE");
    WestonSession session(WestonSession::TwoOutputs{scale ? std::atoi(scale) : 1});
    if (!session.isRunning()) {
        std::fprintf(stderr, "%s\n", session.failure().toLocal8Bit().constData());
        return 1;
    }
    DBusSession bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "%s\n", bus.failure().toLocal8Bit().constData());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("wayland"));
    HelperProgram::setPath(VRELL_DECODER);
    VrellApplication application(argc, argv);
    application.setTitle(QStringLiteral("ゾルヴァン"));
    return RUN_ALL_TESTS();
}
