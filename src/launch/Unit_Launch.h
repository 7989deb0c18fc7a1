#pragma once
#include <functional>

struct TEntryOptions;

// Creates the Qt application, opens this desktop's backend, fills in where
// the program and its data live, and runs Quillet. ATune may change the
// options before the start (the start-up benchmark does).
int LaunchQuillet(int argc, char** argv, const std::function<void(TEntryOptions&)>& ATune = {});
