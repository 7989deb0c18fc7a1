#pragma once
#include <string>
#include <string_view>
#include <vector>

// One row of a spreadsheet or CSV file as text cells (UTF-8), with the
// number the agent sees for it in the spreadsheet (1 for the first row).
struct TReplyRow {
  int Line = 0;
  std::vector<std::string> Cells;
  // The cell at AColumn, "" past the row's end.
  const std::string& Cell(int AColumn) const;
  bool IsBlank() const;
};

// The rows of the first sheet (or of a CSV file) in file order.
struct TReplyTable {
  std::vector<TReplyRow> Rows;
};

// How a CSV file's bytes were read.
enum class TTextEncoding { teUtf8, teUtf8Bom, teGbk };

// Comma-separated text as RFC 4180 has it and spreadsheet programs write
// it: a field in double quotes may hold the separator, line breaks (kept as
// they are) and doubled quotes.
class TxCsv {
 public:
  // The file's bytes as UTF-8: a UTF-8 byte-order mark, else valid UTF-8,
  // else GBK (code page 936, what spreadsheet programs on Chinese Windows
  // write). False when the bytes are none of these.
  static bool DecodeText(std::string_view ABytes, std::string& AUtf8, TTextEncoding& AEncoding);
  // The separator is the one of ",", tab and ";" that the first line has
  // most of outside quotes (a comma when none).
  static TReplyTable Parse(std::string_view AUtf8Text);
  // Rows joined by CR LF, fields quoted where they need it; with the UTF-8
  // byte-order mark spreadsheet programs on Windows look for.
  static std::string Compose(const std::vector<std::vector<std::string>>& ARows);
  // "UTF-8", "UTF-8（带BOM）", "GBK".
  static std::string EncodingName(TTextEncoding AEncoding);
  static bool IsValidUtf8(std::string_view AText);
};
