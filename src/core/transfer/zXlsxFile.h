#pragma once
#include <string>
#include <vector>

#include "core/transfer/zReplyTable.h"

// Office Open XML workbooks (.xlsx): the first sheet read as text cells,
// and a sheet written as text cells.
class TxXlsx {
 public:
  // Reads the workbook's first sheet: shared strings (rich text runs
  // joined, phonetic runs left out), inline strings, numbers and booleans
  // as written in the file, a formula cell as its last calculated value.
  // Line breaks and the "_xHHHH_" escapes of control characters come back
  // as characters. False with AProblem when the file is no workbook.
  static bool ReadFirstSheet(const std::string& AFilePath, TReplyTable& ATable, std::string& AProblem);
  // Writes one sheet of text cells (never formulas or numbers), the first
  // row in bold as the header. The file is written beside the target and
  // moved over it only when complete.
  static bool WriteSheet(const std::string& AFilePath, const std::string& ASheetName,
                         const std::vector<std::vector<std::string>>& ARows, std::string& AProblem);
  // Column letters of a cell reference ("AB12") as a 0-based index; -1 when
  // there are none.
  static int ColumnOfReference(const std::string& AReference);
  // Decodes the "_xHHHH_" escapes of Office Open XML text.
  static std::string DecodeEscapes(const std::string& AText);
  // Escapes what the writer library leaves as it is: a literal "_xHHHH_"
  // in the text must not read back as a character.
  static std::string EscapeLiteralEscapes(const std::string& AText);
};
