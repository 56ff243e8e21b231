/*
 * Hands the command line to deskuiMain() and returns its result.
 */
#include "deskui/app/startup.h"

int main(int argc, char **argv)
{
    return deskuiMain(argc, argv);
}
