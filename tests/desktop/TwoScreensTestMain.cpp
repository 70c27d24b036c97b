#include "WaylandTests.h"
#include "WestonSession.h"

#include <cstdlib>

// The desktop command on a Wayland desktop of two screens of different sizes, side by side: a
// Weston of two outputs, at the scale VRELL_TEST_SCALE gives (1 unless set).
int main(int argc, char **argv)
{
    const char *scale = std::getenv("VRELL_TEST_SCALE");
    return runWaylandTests<WestonSession>(argc, argv,
                                          WestonSession::TwoOutputs{scale ? std::atoi(scale) : 1});
}
