/*
 * Turns the bytes of a CSV file into rows of UTF-8 cells, and rows back into CSV text. DecodeText
 * settles the encoding and drops a byte-order mark; Parse then works on UTF-8, choosing the
 * separator from the first record before it splits. Separators, quotes and line ends are ASCII,
 * which never occurs inside a multi-byte UTF-8 character, so the text can be scanned byte by byte.
 * Compose writes commas and the mark, which the other two read back.
 */
#include "core/transfer/zReplyTable.h"

#include "core/util/xCodePage.h"

namespace {
// Cell returns a reference, so the empty result needs an object that outlives the call.
const std::string EmptyCell;
constexpr std::string_view Bom = "\xEF\xBB\xBF";

bool IsBlankText(const std::string& AText) {
  for (const char C : AText)
    if (C != ' ' && C != '\t' && C != '\r' && C != '\n') return false;
  return true;
}

char DetectSeparator(std::string_view AText) {
  int Comma = 0, Tab = 0, Semicolon = 0;
  bool Quoted = false;
  for (const char C : AText) {
    // A doubled quote flips the flag twice and so leaves the state as it was.
    if (C == '"') Quoted = !Quoted;
    if (Quoted) continue;
    if (C == '\n' || C == '\r') break;
    if (C == ',') ++Comma;
    if (C == '\t') ++Tab;
    if (C == ';') ++Semicolon;
  }
  // On equal counts a comma wins over both others and a tab over a semicolon: 2 tabs, 2 semicolons
  // and 1 comma give a tab.
  if (Tab > Comma && Tab >= Semicolon) return '\t';
  if (Semicolon > Comma && Semicolon > Tab) return ';';
  return ',';
}
}  // namespace

const std::string& TReplyRow::Cell(int AColumn) const {
  // A column of -1, meaning none, reads as empty text too, so callers need no check of their own.
  if (AColumn < 0 || static_cast<std::size_t>(AColumn) >= Cells.size()) return EmptyCell;
  return Cells[static_cast<std::size_t>(AColumn)];
}

bool TReplyRow::IsBlank() const {
  for (const std::string& C : Cells)
    if (!IsBlankText(C)) return false;
  return true;
}

bool TxCsv::IsValidUtf8(std::string_view AText) {
  std::size_t I = 0;
  const std::size_t N = AText.size();
  while (I < N) {
    const auto C = static_cast<unsigned char>(AText[I]);
    if (C < 0x80) {
      ++I;
      continue;
    }
    int More = 0;
    char32_t Min = 0;
    char32_t V = 0;
    if ((C & 0xE0) == 0xC0) {
      More = 1;
      Min = 0x80;
      V = C & 0x1F;
    } else if ((C & 0xF0) == 0xE0) {
      More = 2;
      Min = 0x800;
      V = C & 0x0F;
    } else if ((C & 0xF8) == 0xF0) {
      More = 3;
      Min = 0x10000;
      V = C & 0x07;
    } else {
      return false;
    }
    if (I + static_cast<std::size_t>(More) >= N) return false;
    for (int K = 1; K <= More; ++K) {
      const auto D = static_cast<unsigned char>(AText[I + static_cast<std::size_t>(K)]);
      if ((D & 0xC0) != 0x80) return false;
      V = (V << 6) | (D & 0x3F);
    }
    // Min is the smallest code that needs this many bytes, so overlong forms fail: C0 80 gives V =
    // 0, below 0x80. Surrogates and codes past 10FFFF are refused as well.
    if (V < Min || V > 0x10FFFF || (V >= 0xD800 && V <= 0xDFFF)) return false;
    I += static_cast<std::size_t>(More) + 1;
  }
  return true;
}

bool TxCsv::DecodeText(std::string_view ABytes, std::string& AUtf8, TTextEncoding& AEncoding) {
  if (ABytes.substr(0, Bom.size()) == Bom) {
    AEncoding = TTextEncoding::teUtf8Bom;
    const std::string_view Rest = ABytes.substr(Bom.size());
    if (!IsValidUtf8(Rest)) return false;
    AUtf8.assign(Rest);
    return true;
  }
  // Tried before GBK because UTF-8 bytes often decode as GBK too, with wrong characters; plain
  // ASCII ends here as well.
  if (IsValidUtf8(ABytes)) {
    AEncoding = TTextEncoding::teUtf8;
    AUtf8.assign(ABytes);
    return true;
  }
  AEncoding = TTextEncoding::teGbk;
  return TxCodePage::GbkToUtf8(ABytes, AUtf8);
}

TReplyTable TxCsv::Parse(std::string_view AText) {
  TReplyTable Table;
  const char Separator = DetectSeparator(AText);
  const std::size_t N = AText.size();
  std::size_t I = 0;
  int Line = 1;
  while (I < N) {
    TReplyRow Row;
    Row.Line = Line;
    std::string Field;
    bool EndOfRecord = false;
    while (!EndOfRecord) {
      Field.clear();
      if (I < N && AText[I] == '"') {
        // Quoted: up to the closing quote; "" is one quote; everything else
        // (separators, line breaks) is text. Text after the closing quote
        // up to the separator is kept, as spreadsheet programs do.
        ++I;
        while (I < N) {
          const char C = AText[I];
          if (C == '"') {
            if (I + 1 < N && AText[I + 1] == '"') {
              Field += '"';
              I += 2;
              continue;
            }
            ++I;
            break;
          }
          if (C == '\n') ++Line;
          if (C == '\r' && !(I + 1 < N && AText[I + 1] == '\n')) ++Line;
          Field += C;
          ++I;
        }
      }
      while (I < N && AText[I] != Separator && AText[I] != '\r' && AText[I] != '\n') Field += AText[I++];
      Row.Cells.push_back(Field);
      if (I >= N) {
        EndOfRecord = true;
      } else if (AText[I] == Separator) {
        // After a separator the loop runs once more even at the end of the text, so "a," gives two
        // cells.
        ++I;
      } else {
        if (AText[I] == '\r' && I + 1 < N && AText[I + 1] == '\n') ++I;
        ++I;
        ++Line;
        EndOfRecord = true;
      }
    }
    Table.Rows.push_back(std::move(Row));
  }
  return Table;
}

std::string TxCsv::Compose(const std::vector<std::vector<std::string>>& ARows) {
  std::string Out(Bom);
  for (const auto& Row : ARows) {
    for (std::size_t I = 0; I < Row.size(); ++I) {
      if (I > 0) Out += ',';
      const std::string& F = Row[I];
      // Tab and semicolon are quoted though the separator is a comma, so that DetectSeparator does
      // not count those inside a first-row cell.
      const bool Quote =
          F.find_first_of(",\"\r\n;\t") != std::string::npos || (!F.empty() && (F.front() == ' ' || F.back() == ' '));
      if (!Quote) {
        Out += F;
        continue;
      }
      Out += '"';
      for (const char C : F) {
        if (C == '"') Out += '"';
        Out += C;
      }
      Out += '"';
    }
    Out += "\r\n";
  }
  return Out;
}

std::string TxCsv::EncodingName(TTextEncoding AEncoding) {
  switch (AEncoding) {
    case TTextEncoding::teUtf8: return "UTF-8";
    case TTextEncoding::teUtf8Bom: return "UTF-8（带BOM）";
    case TTextEncoding::teGbk: return "GBK";
  }
  return "";
}
