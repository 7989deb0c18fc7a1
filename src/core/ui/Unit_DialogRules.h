#pragma once
#include <string>

// What the OK button of the board and folder dialogs does with a name.
enum class TNameCheck {
  ncAccept,
  ncEmpty,       // "内容不能为空！", the dialog stays open
  ncAcceptLong,  // a board name over 8 GBK bytes: told, then accepted
};
TNameCheck CheckBoardName(const std::string& AName);
TNameCheck CheckFolderName(const std::string& AName);

// A picture file's name split for the rename dialog.
struct TRenameParts {
  std::string Folder;     // with its trailing separator
  std::string FileName;   // name with extension
  std::string Stem;       // before the last dot
  std::string Extension;  // from the last dot, dot included
};
TRenameParts SplitForRename(const std::string& AFullPath);

enum class TRenameCheck { rcAccept, rcEmpty, rcExists, rcBadName };
// AExists tells whether a file of the new name is in the folder.
TRenameCheck CheckRename(const TRenameParts& AOld, const std::string& AEditText, bool (*AExists)(const std::string&));
// A file name without a folder in it: no separator, not "." or "..".
bool IsPlainFileName(const std::string& AName);
std::string RenamedFileName(const TRenameParts& AOld, const std::string& AEditText);
