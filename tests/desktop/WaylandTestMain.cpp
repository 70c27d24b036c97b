#include "WaylandTests.h"
#include "WestonSession.h"

// The tests of the program on Qt's Wayland platform, in a headless Weston of their own.
int main(int argc, char **argv)
{
    return runWaylandTests<WestonSession>(argc, argv);
}
