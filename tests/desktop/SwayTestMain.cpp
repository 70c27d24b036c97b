#include "DBusSession.h"
#include "SwaySession.h"
#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"

#include <QByteArray>
#include <cstdio>
#include <gtest/gtest.h>

// The desktop command on a wlroots compositor (sway), with a session bus of its own for the
// stand-in desktop portal, started here and stopped when the tests end.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    SwaySession session;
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
