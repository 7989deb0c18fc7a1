#pragma once
#include <string>
#include <string_view>
#include <vector>

// String helpers shared by every subsystem. Text is UTF-8.
class TxStr {
 public:
  // Removes every character up to and including the blank (control
  // characters and spaces) at both ends.
  static std::string Trim(std::string_view S);
  static bool StartsText(std::string_view APrefix, std::string_view S);
  static bool EndsText(std::string_view ASuffix, std::string_view S);

  // Equality with ASCII letters compared without regard to case.
  static bool SameText(std::string_view A, std::string_view B);
  static std::string LowerCaseAscii(std::string_view S);
  static std::string UpperCaseAscii(std::string_view S);

  // Lines of a text broken by CR LF, a lone CR or a lone LF; a final line
  // break adds no empty line.
  static std::vector<std::string> SplitLines(std::string_view AText);
  // One-line list entries store their line breaks as the six characters
  // "#13#10"; each becomes CR LF.
  static std::string ExpandLineBreakMarks(std::string_view AText);

  // Pieces of a list separated by any character of ASeparators, empty
  // pieces dropped, not trimmed.
  static std::vector<std::string> SplitListText(std::string_view AStringsText, std::string_view ASeparators = ",");
  // AMain equals one of the list's pieces (ASCII case ignored).
  static bool IsMatchOne_All(std::string_view AMain, std::string_view AStringsText);
  // AMain ends with one of the list's pieces (ASCII case ignored).
  static bool IsMatchOne_Right(std::string_view AMain, std::string_view APartsText);

  // Display width in bytes of the GBK code page (2 per Chinese character,
  // 1 per ASCII character, 1 for a character GBK cannot hold).
  static int AnsiLength(std::string_view S);
  // S cut to ANWidth columns; a double-byte character that would be split is
  // replaced by one blank. S unchanged when it fits.
  static std::string AnsiCopyLeft(std::string_view S, int ANWidth);
  // Like AnsiCopyLeft, but room is kept for AMore, which ends the cut text.
  static std::string AnsiCopyLeft_AddMore(std::string_view S, int ANWidth, std::string_view AMore);
};
