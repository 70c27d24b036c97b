#include "Patience.h"
#include "X11Frames.h"
#include "XSession.h"
#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"
#include "tests/support/PrivateConfiguration.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

// The tests of what only a window manager shows: real frames, and close requests from the frame.
// They run the program's windows on Qt's X11 platform in an X server and window manager of their
// own, started here and stopped when the tests end.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    XSession session;
    if (!session.isRunning()) {
        std::fprintf(stderr, "%s\n", session.failure().toLocal8Bit().constData());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    // The locale the tests expect, whatever the caller's: the C locale, where the program speaks
    // Japanese, or another that VRELL_TEST_LANG names.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LANGUAGE"}) {
        qunsetenv(name);
    }
    qputenv("LANG", QByteArrayLiteral(VRELL_TEST_LANG));
    // The private display has no session bus. Without this, the D-Bus library that Qt asks for one
    // tries to start one through the display, fails, and leaks its error message.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
    HelperProgram::setPath(VRELL_DECODER);
    const PrivateConfiguration configuration;
    VrellApplication application(argc, argv);
    application.setTitle(QCoreApplication::translate("TfrmMain", "ゾルヴァン"));
    if (!QTest::qWaitFor(
            [] {
                return X11Frames::windowManagerRuns() && X11Frames::windowManagerFramesWindows();
            },
            kPatience)) {
        std::fputs("openbox did not start (is the openbox package installed?)\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
