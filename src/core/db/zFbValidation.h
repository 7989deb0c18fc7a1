#pragma once
#include <string>
#include <vector>

// The engine's own check of a database file (its online validation through
// the services interface of the engine in this process): pages, records and
// indexes are read and checked, nothing is changed, and the file may stay
// open meanwhile.
struct TValidationReport {
  // The check ran to its end.
  bool Ran = false;
  // The engine found errors, or could not read the file as a database.
  bool Damaged = false;
  int ErrorCount = 0;
  // The engine's lines, and why the check could not run ("" when it ran).
  std::vector<std::string> Lines;
  std::string Problem;
};

class TFbValidation {
 public:
  static TValidationReport Run(const std::string& AFdbFilePath);
  // What the engine's lines say: errors found, and how many.
  static void ReadLines(TValidationReport& AReport);
};
