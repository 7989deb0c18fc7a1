#pragma once
#include <string>

class TKnowledgeChanges;

// Puts a backup in the place of the open database while the program runs.
class TKnowledgeRestore {
 public:
  // The current file is backed up first ("恢复前"), or, when it is damaged,
  // set aside under a dated name beside it; then the backup takes its place
  // whole (copied beside it first), is opened and upgraded, and the
  // knowledge in memory is read anew and told to AChanges: the old boards
  // removed, the new ones put, the lists and the board order changed. On a
  // failure the file that was open is open again and AProblem says why.
  static bool Restore(const std::string& ABackupPath, const std::string& ABackupFolder, bool ACurrentIsDamaged,
                      TKnowledgeChanges& AChanges, std::string& AProblem);
};
