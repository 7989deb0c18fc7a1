/*
 * Turns script text into statements: comments go first, then the text is cut at the separator,
 * then a structure script's number prefixes decide what becomes of each piece. Removing comments
 * before cutting keeps a separator inside a comment from splitting a statement. The functions hold
 * no state.
 */
#include "core/db/zSqlScript.h"

#include <cctype>

#include "core/util/xStr.h"

namespace {

// The decimal number before the first ":", 0 when there is none.
int PiecePrefix(const std::string& APiece, std::string& ARest) {
  const std::size_t Colon = APiece.find(':');
  // ARest is set only when a number is returned at the end; on 0 the caller uses the whole piece.
  if (Colon == std::string::npos || Colon == 0) return 0;
  int Number = 0;
  for (std::size_t i = 0; i < Colon; ++i) {
    // A colon further inside a statement, as in a time '10:30', has other characters before it and
    // so is no prefix. The limit is tested before multiplying, so Number stays at or below 1000009
    // and cannot overflow.
    if (!std::isdigit(static_cast<unsigned char>(APiece[i])) || Number > 100000) return 0;
    Number = Number * 10 + (APiece[i] - '0');
  }
  ARest = APiece.substr(Colon + 1);
  return Number;
}

std::string CreatedTableName(const std::string& AStatement) {
  // ASCII lower-casing keeps the length, so positions found here also fit AStatement, from which
  // the name is cut in its own case.
  const std::string Upper = TxStr::LowerCaseAscii(AStatement);
  const std::size_t Table = Upper.find("table");
  if (Table == std::string::npos) return {};
  const std::size_t NameStart = Table + 5;
  // "CREATE TABLE Orders (ID INTEGER)" has "table" at 7, so the name is cut from 12 up to the
  // parenthesis at 20, giving "Orders".
  const std::size_t Paren = AStatement.find('(', NameStart);
  return TxStr::Trim(AStatement.substr(NameStart, Paren == std::string::npos ? std::string::npos : Paren - NameStart));
}

// Where a "//" comment starts outside a quoted text ('…' or "…"), or npos.
std::size_t CommentStart(const std::string& ALine) {
  // Holds the quote character that is open, so the other kind inside it is plain text.
  char Quote = 0;
  for (std::size_t I = 0; I < ALine.size(); ++I) {
    const char C = ALine[I];
    if (Quote != 0) {
      if (C == Quote) Quote = 0;  // a doubled quote closes and opens again
    } else if (C == '\'' || C == '"') {
      Quote = C;
    } else if (C == '/' && I + 1 < ALine.size() && ALine[I + 1] == '/') {
      return I;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string RemoveScriptComments(const std::string& AScript) {
  std::string Result;
  for (const std::string& Line : TxStr::SplitLines(AScript)) {
    if (Line.empty() || Line.rfind("//", 0) == 0) continue;
    // The break keeps words of neighbouring lines apart and lets SplitScript still cut by lines.
    if (!Result.empty()) Result += "\r\n";
    // "//" inside a quoted text (an address, say) is text.
    Result += Line.substr(0, CommentStart(Line));
  }
  return Result;
}

std::vector<std::string> SplitScript(const std::string& AScript, const std::string& ASeparator) {
  std::vector<std::string> Pieces;
  const auto Keep = [&](const std::string& APiece) {
    std::string Trimmed = TxStr::Trim(APiece);
    if (!Trimmed.empty()) Pieces.push_back(std::move(Trimmed));
  };
  // An empty separator would be found at Start each time and the loop below would never advance.
  if (ASeparator.empty()) {
    for (const std::string& Line : TxStr::SplitLines(AScript)) Keep(Line);
    return Pieces;
  }
  std::size_t Start = 0;
  while (true) {
    const std::size_t At = AScript.find(ASeparator, Start);
    Keep(AScript.substr(Start, At == std::string::npos ? std::string::npos : At - Start));
    if (At == std::string::npos) break;
    Start = At + ASeparator.size();
  }
  return Pieces;
}

std::vector<TScriptPiece> ParseStructureScript(const std::string& AScript, const std::string& ASeparator) {
  std::vector<TScriptPiece> Result;
  for (const std::string& Piece : SplitScript(RemoveScriptComments(AScript), ASeparator)) {
    std::string Rest;
    switch (PiecePrefix(Piece, Rest)) {
      case 0: Result.push_back({TScriptPiece::TKind::pkRun, Piece, ""}); break;
      case 2: {
        const std::string Name = CreatedTableName(Rest);
        // Without a table name existence cannot be checked, so the piece is skipped.
        Result.push_back(
            {Name.empty() ? TScriptPiece::TKind::pkSkip : TScriptPiece::TKind::pkCreateTable, TxStr::Trim(Rest), Name});
        break;
      }
      default: Result.push_back({TScriptPiece::TKind::pkSkip, Piece, ""}); break;
    }
  }
  return Result;
}

// Strips repeatedly, since blanks may stand between semicolons: "COMMIT; ;" becomes "COMMIT".
std::string StatementForEngine(const std::string& AStatement) {
  std::string Result = TxStr::Trim(AStatement);
  while (!Result.empty() && Result.back() == ';') Result = TxStr::Trim(Result.substr(0, Result.size() - 1));
  return Result;
}
