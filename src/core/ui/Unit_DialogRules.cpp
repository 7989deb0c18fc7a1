/*
 * Decides what the name dialogs do with the typed text, without showing anything or writing to the
 * database. For a rename, SplitForRename takes the path apart, then CheckRename joins the typed
 * stem to the old extension and tests the result, asking the caller's AExists about the folder.
 */
#include "core/ui/Unit_DialogRules.h"

#include "core/util/xStr.h"

TNameCheck CheckBoardName(const std::string& AName) {
  if (TxStr::Trim(AName).empty()) return TNameCheck::ncEmpty;
  // Eight bytes still pass without a notice, so four Chinese characters of two bytes each are the
  // longest quiet name.
  if (TxStr::AnsiLength(AName) > 8) return TNameCheck::ncAcceptLong;
  return TNameCheck::ncAccept;
}

TNameCheck CheckFolderName(const std::string& AName) {
  return TxStr::Trim(AName).empty() ? TNameCheck::ncEmpty : TNameCheck::ncAccept;
}

// "D:/pics/a.b.png" gives Folder "D:/pics/", Stem "a.b" and Extension ".png". Without a dot the
// Extension is empty.
TRenameParts SplitForRename(const std::string& AFullPath) {
  TRenameParts Parts;
  const auto Slash = AFullPath.find_last_of("/\\");
  Parts.Folder = Slash == std::string::npos ? std::string() : AFullPath.substr(0, Slash + 1);
  Parts.FileName = Slash == std::string::npos ? AFullPath : AFullPath.substr(Slash + 1);
  const auto Dot = Parts.FileName.rfind('.');
  Parts.Stem = Dot == std::string::npos ? Parts.FileName : Parts.FileName.substr(0, Dot);
  Parts.Extension = Dot == std::string::npos ? std::string() : Parts.FileName.substr(Dot);
  return Parts;
}

bool IsPlainFileName(const std::string& AName) {
  return !AName.empty() && AName != "." && AName != ".." && AName.find_first_of("/\\") == std::string::npos;
}

std::string RenamedFileName(const TRenameParts& AOld, const std::string& AEditText) {
  return TxStr::Trim(AEditText) + AOld.Extension;
}

TRenameCheck CheckRename(const TRenameParts& AOld, const std::string& AEditText, bool (*AExists)(const std::string&)) {
  if (TxStr::Trim(AEditText).empty()) return TRenameCheck::rcEmpty;
  const std::string NewName = RenamedFileName(AOld, AEditText);
  if (!IsPlainFileName(TxStr::Trim(NewName))) return TRenameCheck::rcBadName;
#ifdef _WIN32
  const bool SameFile = TxStr::SameText(TxStr::Trim(NewName), TxStr::Trim(AOld.FileName));
#else
  // Names differing in letter case are two files here.
  const bool SameFile = TxStr::Trim(NewName) == TxStr::Trim(AOld.FileName);
#endif
  // The file's own name is not looked up: it exists, and would be refused as taken.
  if (!SameFile && AExists(AOld.Folder + NewName)) return TRenameCheck::rcExists;
  return TRenameCheck::rcAccept;
}
