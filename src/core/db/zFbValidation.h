#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/zSystemServices.h"

// The engine's own check of a database file (its online validation through
// the services interface of the embedded engine): pages, records and
// indexes are read and checked, nothing is changed.
struct TValidationReport {
  // The check ran to its end.
  bool Ran = false;
  // The engine found errors, or could not read the file as a database, or
  // fell over while reading it.
  bool Damaged = false;
  // The checking program crashed while reading the file, twice.
  bool Crashed = false;
  int ErrorCount = 0;
  // The engine's lines, and why the check could not run ("" when it ran).
  std::vector<std::string> Lines;
  std::string Problem;
};

class TFbValidation {
 public:
  // The name of the checking program beside the program's own file.
  static constexpr const char* CheckProgramName = "quillet-check-db";

  // The check by the engine in this process: what the checking program runs.
  // A file with damaged pages may take the engine, and the process, down.
  static TValidationReport RunHere(const std::string& AFdbFilePath);
  // The check in the checking program ACheckProgram, so that a fall of the
  // engine ends only that program: a crash while reading the file counts as
  // damage once a second run crashes too; a run past the time limit is
  // killed and counts as a check that could not run. The file must not be
  // open in another process (the engine opens it for one process only).
  static TValidationReport RunApart(const std::string& ACheckProgram, const std::string& AFdbFilePath,
                                    TSystemServices& ASystem, int ATimeoutMilliseconds,
                                    const std::atomic<bool>* AStop = nullptr);
  // The time limit for a file of AFileBytes: two minutes, and more for a
  // large file.
  static int TimeoutMilliseconds(std::uintmax_t AFileBytes);

  // What the checking program writes for a report, and its exit code.
  static int WriteReport(const TValidationReport& AReport, std::string& AOutput);
  // What one run of the checking program says.
  static TValidationReport ReadRun(const TProgramRun& ARun);
  // What the engine's lines say: errors found, and how many.
  static void ReadLines(TValidationReport& AReport);
};
