#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "core/platform/zSystemServices.h"

// A program run to its end with its standard output gathered (fork and
// exec, no shell): the POSIX half of TSystemServices::RunProgram, shared by
// the X11 backend and the test desktop.
TProgramRun RunProgramPosix(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                            int ATimeoutMilliseconds, const std::atomic<bool>* AStop);
