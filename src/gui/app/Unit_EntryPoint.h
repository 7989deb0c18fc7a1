#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/app/Unit_StartUp.h"

class TMainForm;

struct TEntryOptions {
  TStartUpOptions StartUp;
  // The command line after the program's name.
  std::vector<std::string> Arguments;
  int SplashMilliSeconds = 2000;
  // Runs once the program is up, before the event loop (tests use it).
  std::function<void(TMainForm&)> OnRunning;
  // Runs the event loop; tests replace it.
  std::function<int()> RunEventLoop;
};

// The program's main block once Qt and the platform are installed: the
// replacer test, the single-instance rule, the start-up and the loop.
// Returns the process's exit code.
int RunQuillet(const TEntryOptions& AOptions);
