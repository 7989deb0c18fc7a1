/*
 * Hands the command line to LaunchQuillet and returns its exit code.
 */
#include "launch/Unit_Launch.h"

int main(int argc, char** argv) { return LaunchQuillet(argc, argv); }
