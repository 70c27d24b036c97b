#pragma once

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>
#include <utility>

// Runs the rest of a Wayland test program once its compositor is up: a session bus of its own for
// the desktop portal, Qt's Wayland platform, the build's decoding helper, a configuration folder
// of its own (so that no test reads or writes the user's settings, nor with sound switched on
// there reaches the user's sound server), and the program's application object.
int runWithSessionBus(int &argc, char **argv);

// The main() of a test program on Qt's Wayland platform, in a compositor of its own (a Session
// made of the arguments), started here and stopped when the tests end. Should the compositor find
// the program breaking the protocol, it ends the connection and Qt ends the program, so the test
// fails.
template <typename Session, typename... Arguments>
int runWaylandTests(int argc, char **argv, Arguments &&...arguments)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    Session session(std::forward<Arguments>(arguments)...);
    if (!session.isRunning()) {
        std::fprintf(stderr, "%s\n", session.failure().toLocal8Bit().constData());
        return 1;
    }
    return runWithSessionBus(argc, argv);
}
