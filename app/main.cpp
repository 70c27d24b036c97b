/*
 * Runs Vrell on the command line; its result is the exit status.
 */
#include "app/Vrell.h"

int main(int argc, char **argv)
{
    return Vrell(argc, argv);
}
