#include "DBusSession.h"
#include "WestonSession.h"
#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"
#include "tests/support/PrivateConfiguration.h"

#include <QByteArray>
#include <cstdio>
#include <gtest/gtest.h>

// The tests of the program on Qt's Wayland platform, in a headless Weston of their own with a
// session bus of their own for the desktop portal, started here and stopped when the tests end.
// Should the compositor find the program breaking the protocol, it ends the connection and Qt ends
// the program, so the test fails.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    WestonSession session;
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
    const PrivateConfiguration configuration;
    VrellApplication application(argc, argv);
    application.setTitle(QStringLiteral("ゾルヴァン"));
    return RUN_ALL_TESTS();
}
