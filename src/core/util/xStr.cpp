/*
 * Implements text helpers that work on the bytes of UTF-8 and need decoding only where display
 * width counts. Comparisons fold ASCII letters alone, and the prefix, suffix and list matches all
 * end in SameText. The width functions walk the text with Utf8Next and ask TxCodePage for the GBK
 * size of each code point, so cutting never splits a UTF-8 sequence.
 */
#include "core/util/xStr.h"

#include <algorithm>

#include "core/util/xCodePage.h"
#include "core/util/zUtf8.h"

namespace {

// Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged; the locale plays no
// part, as it would with tolower.
char LowerAscii(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }
char UpperAscii(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks, so Trim would eat into Chinese text.
bool IsBlankOrControl(char C) { return static_cast<unsigned char>(C) <= 0x20; }

}  // namespace

std::string TxStr::Trim(std::string_view S) {
  std::size_t First = 0;
  std::size_t Last = S.size();
  while (First < Last && IsBlankOrControl(S[First])) ++First;
  while (Last > First && IsBlankOrControl(S[Last - 1])) --Last;
  return std::string(S.substr(First, Last - First));
}

bool TxStr::StartsText(std::string_view APrefix, std::string_view S) {
  return S.size() >= APrefix.size() && SameText(S.substr(0, APrefix.size()), APrefix);
}

bool TxStr::EndsText(std::string_view ASuffix, std::string_view S) {
  return S.size() >= ASuffix.size() && SameText(S.substr(S.size() - ASuffix.size()), ASuffix);
}

bool TxStr::SameText(std::string_view A, std::string_view B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return LowerAscii(X) == LowerAscii(Y); });
}

std::string TxStr::LowerCaseAscii(std::string_view S) {
  std::string Result(S);
  std::transform(Result.begin(), Result.end(), Result.begin(), LowerAscii);
  return Result;
}

std::string TxStr::UpperCaseAscii(std::string_view S) {
  std::string Result(S);
  std::transform(Result.begin(), Result.end(), Result.begin(), UpperAscii);
  return Result;
}

std::vector<std::string> TxStr::SplitLines(std::string_view AText) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] != '\r' && AText[i] != '\n') continue;
    Lines.emplace_back(AText.substr(Start, i - Start));
    if (AText[i] == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    Start = i + 1;
  }
  // Only text after the last break is added here: "a\n" gives one line, "a\n\nb" gives three, and
  // empty text gives none.
  if (Start < AText.size()) Lines.emplace_back(AText.substr(Start));
  return Lines;
}

std::string TxStr::ExpandLineBreakMarks(std::string_view AText) {
  static constexpr std::string_view Marker = "#13#10";
  std::string Text;
  Text.reserve(AText.size());
  for (std::size_t I = 0; I < AText.size();) {
    if (AText.substr(I, Marker.size()) == Marker) {
      Text += "\r\n";
      // Jumps over the whole mark, so the inserted break is not scanned again.
      I += Marker.size();
    } else {
      Text += AText[I++];
    }
  }
  return Text;
}

std::vector<std::string> TxStr::SplitListText(std::string_view AStringsText, std::string_view ASeparators) {
  std::vector<std::string> Pieces;
  std::size_t Start = 0;
  while (Start <= AStringsText.size()) {
    std::size_t End = AStringsText.find_first_of(ASeparators, Start);
    if (End == std::string_view::npos) End = AStringsText.size();
    if (End > Start) Pieces.emplace_back(AStringsText.substr(Start, End - Start));
    // When no separator is left, End is the text size and Start moves one past it, which ends the
    // loop. "a,,b" gives "a" and "b".
    Start = End + 1;
  }
  return Pieces;
}

bool TxStr::IsMatchOne_All(std::string_view AMain, std::string_view AStringsText) {
  const auto Pieces = SplitListText(AStringsText);
  // An empty list has no pieces and so matches nothing, not even an empty AMain.
  return std::any_of(Pieces.begin(), Pieces.end(), [&](const std::string& P) { return SameText(AMain, P); });
}

bool TxStr::IsMatchOne_Right(std::string_view AMain, std::string_view APartsText) {
  const auto Pieces = SplitListText(APartsText);
  return std::any_of(Pieces.begin(), Pieces.end(), [&](const std::string& P) { return EndsText(P, AMain); });
}

int TxStr::AnsiLength(std::string_view S) {
  int Width = 0;
  std::size_t Pos = 0;
  while (Pos < S.size()) Width += TxCodePage::GbkByteCount(Utf8Next(S, Pos));
  return Width;
}

std::string TxStr::AnsiCopyLeft(std::string_view S, int ANWidth) {
  if (AnsiLength(S) <= ANWidth) return std::string(S);
  std::string Result;
  int Width = 0;
  std::size_t Pos = 0;
  while (Pos < S.size()) {
    const std::size_t Start = Pos;
    const int CharWidth = TxCodePage::GbkByteCount(Utf8Next(S, Pos));
    // For two double-byte characters and ANWidth 3, the first brings Width to 2, the second would
    // make 4, so a blank fills column 3 and the cut ends.
    if (Width + CharWidth > ANWidth) {
      // Only the lead byte would fit: a blank keeps the width.
      if (Width < ANWidth) Result += ' ';
      break;
    }
    // Copies the source bytes rather than encoding the code point again, so an invalid byte stays
    // as it was.
    Result.append(S.substr(Start, Pos - Start));
    Width += CharWidth;
  }
  return Result;
}

std::string TxStr::AnsiCopyLeft_AddMore(std::string_view S, int ANWidth, std::string_view AMore) {
  if (AnsiLength(S) <= ANWidth) return std::string(S);
  // With 10 columns and "..." as AMore, 7 remain for S. If AMore is wider than ANWidth, the room
  // is negative, S is dropped and AMore still comes whole.
  return AnsiCopyLeft(S, ANWidth - AnsiLength(AMore)) + std::string(AMore);
}
