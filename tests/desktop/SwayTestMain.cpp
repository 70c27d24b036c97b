#include "SwaySession.h"
#include "WaylandTests.h"

// The desktop command on a wlroots compositor (sway).
int main(int argc, char **argv)
{
    return runWaylandTests<SwaySession>(argc, argv);
}
