/*
 * Starts the program by passing its arguments to runOmbrelis and returning its result.
 */
#include "ui/app.h"

int main(int argc, char *argv[])
{
    return runOmbrelis(argc, argv);
}
