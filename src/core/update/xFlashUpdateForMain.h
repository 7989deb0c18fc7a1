#pragma once
#include <string>
#include <vector>

// What the replacer reads from its start.
class TxFlashUpdateForMain {
 public:
  // The text after the first "MasterExeName=" (letter case ignored) in the
  // first argument; empty without an argument, without that text, or when
  // the value is not a bare file name.
  static std::string GetMasterFileName(const std::vector<std::string>& AArguments);
  // A file name without any folder: not empty, no "/", "\", ":" or NUL,
  // not "." and no "..".
  static bool IsBareFileName(const std::string& AName);
};
