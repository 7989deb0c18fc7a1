/*
 * Reads the first sheet of an .xlsx workbook into rows of text and writes rows of text as a new
 * workbook. Reading follows the workbook part and its relationships to the sheet, loads the shared
 * strings that cells refer to by index, then walks rows and cells. Element names are compared
 * without their namespace prefix, so files that prefix them are read alike. Writing goes to a
 * ".part" file beside the target, renamed once it is complete. Text that looks like an _xHHHH_
 * escape is protected on writing so that reading gives it back unchanged.
 */
#include "core/transfer/zXlsxFile.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <system_error>

#include "core/util/xFile.h"

namespace fs = std::filesystem;

namespace {

// A workbook is a ZIP archive of XML parts; no part of a sheet of replies
// comes near this.
constexpr zip_uint64_t MaxPartBytes = 256u * 1024u * 1024u;

struct TZipCloser {
  void operator()(zip_t* A) const { zip_discard(A); }
};
using TZipHolder = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
  void operator()(zip_file_t* F) const { zip_fclose(F); }
};

// The part's bytes; false when it is missing or unreadable.
bool ReadPart(zip_t* AZip, const std::string& AName, std::string& AData) {
  zip_stat_t Stat;
  zip_stat_init(&Stat);
  if (zip_stat(AZip, AName.c_str(), 0, &Stat) != 0 || (Stat.valid & ZIP_STAT_SIZE) == 0) return false;
  if (Stat.size > MaxPartBytes) return false;
  std::unique_ptr<zip_file_t, TZipFileCloser> File(zip_fopen(AZip, AName.c_str(), 0));
  if (!File) return false;
  AData.assign(static_cast<std::size_t>(Stat.size), '\0');
  zip_int64_t Got = 0;
  // One zip_fread may return fewer bytes than asked for. No progress before the stated size is
  // reached makes the part unreadable.
  while (static_cast<zip_uint64_t>(Got) < Stat.size) {
    const zip_int64_t N = zip_fread(File.get(), AData.data() + Got, Stat.size - static_cast<zip_uint64_t>(Got));
    if (N <= 0) return false;
    Got += N;
  }
  return true;
}

// Line breaks stay as they are written (no end-of-line normalisation):
// a carriage return a writer put in the text comes back.
constexpr unsigned ParseOptions = pugi::parse_default & ~pugi::parse_eol;

bool ParseXml(const std::string& AData, pugi::xml_document& ADoc) {
  return static_cast<bool>(ADoc.load_buffer(AData.data(), AData.size(), ParseOptions));
}

// The local name of a node (the name without its namespace prefix).
std::string_view LocalName(const pugi::xml_node& ANode) {
  std::string_view Name = ANode.name();
  const std::size_t Colon = Name.find(':');
  return Colon == std::string_view::npos ? Name : Name.substr(Colon + 1);
}

// The first child of that local name, or an empty node. In pugixml, calls on an empty node yield
// empty results, so lookups can be nested without a check at each level.
pugi::xml_node Child(const pugi::xml_node& AParent, std::string_view ALocal) {
  for (pugi::xml_node N : AParent.children())
    if (LocalName(N) == ALocal) return N;
  return {};
}

// The text of a string item (<si> or <is>): its <t>, or the <t> of every
// rich text run <r>; phonetic runs (<rPh>) are a reading aid, not text.
std::string StringItemText(const pugi::xml_node& AItem) {
  std::string Text;
  for (pugi::xml_node N : AItem.children()) {
    const std::string_view Name = LocalName(N);
    if (Name == "t") {
      Text += N.text().get();
    } else if (Name == "r") {
      if (pugi::xml_node T = Child(N, "t")) Text += T.text().get();
    }
  }
  return TxXlsx::DecodeEscapes(Text);
}

// "xl/worksheets/sheet1.xml" from a relationship target, relative to xl/
// or absolute from the package's root.
std::string PartOfTarget(const std::string& ATarget) {
  if (!ATarget.empty() && ATarget.front() == '/') return ATarget.substr(1);
  std::string T = ATarget;
  std::string Base = "xl";
  // The base xl is one level deep, so the first "../" reaches the package root: "../data/s.xml"
  // becomes "data/s.xml", while "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
  while (T.rfind("../", 0) == 0) {
    T = T.substr(3);
    Base.clear();
  }
  return Base.empty() ? T : Base + "/" + T;
}

// The first sheet element gives a relationship ID, and the relationship with that ID names the
// part; the number in a part's name need not follow the order of the sheets. An empty result makes
// ReadFirstSheet try sheet1.xml.
std::string FirstSheetPart(zip_t* AZip) {
  std::string Workbook, Rels;
  pugi::xml_document WorkbookDoc, RelsDoc;
  if (!ReadPart(AZip, "xl/workbook.xml", Workbook) || !ParseXml(Workbook, WorkbookDoc)) return {};
  std::string RelId;
  if (pugi::xml_node Sheets = Child(Child(WorkbookDoc, "workbook"), "sheets")) {
    for (pugi::xml_node Sheet : Sheets.children()) {
      if (LocalName(Sheet) != "sheet") continue;
      for (pugi::xml_attribute A : Sheet.attributes()) {
        const std::string_view Name = A.name();
        // The prefix may differ from the usual r, so the ending is matched; sheetId has no colon
        // and is passed over.
        if (Name.size() >= 3 && Name.substr(Name.size() - 3) == ":id") RelId = A.value();
      }
      break;
    }
  }
  if (RelId.empty() || !ReadPart(AZip, "xl/_rels/workbook.xml.rels", Rels) || !ParseXml(Rels, RelsDoc)) return {};
  for (pugi::xml_node R : Child(RelsDoc, "Relationships").children())
    if (LocalName(R) == "Relationship" && RelId == R.attribute("Id").value())
      return PartOfTarget(R.attribute("Target").value());
  return {};
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// Whether AText has "_xHHHH_" at APos; AValue gets the code.
bool EscapeAt(const std::string& AText, std::size_t APos, unsigned& AValue) {
  // An escape is seven characters long, and the length test keeps the reads inside the text.
  // _x000D_ gives 13.
  if (APos + 7 > AText.size() || AText[APos] != '_' || AText[APos + 1] != 'x' || AText[APos + 6] != '_') return false;
  AValue = 0;
  for (std::size_t K = 2; K < 6; ++K) {
    const int H = HexValue(AText[APos + K]);
    if (H < 0) return false;
    AValue = AValue * 16 + static_cast<unsigned>(H);
  }
  return true;
}

void AppendUtf8(std::string& AOut, char32_t C) {
  if (C < 0x80) {
    AOut += static_cast<char>(C);
  } else if (C < 0x800) {
    AOut += static_cast<char>(0xC0 | (C >> 6));
    AOut += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    AOut += static_cast<char>(0xE0 | (C >> 12));
    AOut += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (C & 0x3F));
  }
}

}  // namespace

// Letters are digits of base 26 with A as 1, so 1 is taken off at the end: "AB12" gives 1 * 26 + 2
// - 1 = 27. Text that does not start with a letter gives -1.
int TxXlsx::ColumnOfReference(const std::string& AReference) {
  int Column = 0;
  std::size_t I = 0;
  for (; I < AReference.size(); ++I) {
    const char C = AReference[I];
    if (C >= 'A' && C <= 'Z')
      Column = Column * 26 + (C - 'A' + 1);
    else if (C >= 'a' && C <= 'z')
      Column = Column * 26 + (C - 'a' + 1);
    else
      break;
    // XFD, the last column of a sheet, is 16384. Stopping here also keeps a long run of letters
    // from overflowing the int.
    if (Column > 16384) return -1;
  }
  return I == 0 ? -1 : Column - 1;
}

std::string TxXlsx::DecodeEscapes(const std::string& AText) {
  if (AText.find("_x") == std::string::npos) return AText;
  std::string Out;
  Out.reserve(AText.size());
  for (std::size_t I = 0; I < AText.size();) {
    unsigned Value = 0;
    if (EscapeAt(AText, I, Value)) {
      AppendUtf8(Out, static_cast<char32_t>(Value));
      // Reading goes on after the escape, so what was decoded is not decoded again: _x005F_x000D_
      // becomes _x000D_.
      I += 7;
      continue;
    }
    Out += AText[I++];
  }
  return Out;
}

std::string TxXlsx::EscapeLiteralEscapes(const std::string& AText) {
  if (AText.find("_x") == std::string::npos) return AText;
  std::string Out;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    unsigned Value = 0;
    // The inserted text and the underscore that follows form an escape for the underscore itself:
    // _x000D_ goes out as _x005F_x000D_.
    if (EscapeAt(AText, I, Value)) Out += "_x005F";
    Out += AText[I];
  }
  return Out;
}

bool TxXlsx::ReadFirstSheet(const std::string& AFilePath, TReplyTable& ATable, std::string& AProblem) {
  ATable.Rows.clear();
  int Error = 0;
  TZipHolder Zip(zip_open(AFilePath.c_str(), ZIP_RDONLY, &Error));
  if (!Zip) {
    AProblem = "文件不是有效的Excel工作簿（.xlsx）。";
    return false;
  }
  std::string SheetPart = FirstSheetPart(Zip.get());
  std::string SheetData;
  if (SheetPart.empty() || !ReadPart(Zip.get(), SheetPart, SheetData)) {
    SheetPart = "xl/worksheets/sheet1.xml";
    if (!ReadPart(Zip.get(), SheetPart, SheetData)) {
      AProblem = "Excel工作簿里没有找到工作表。";
      return false;
    }
  }
  std::vector<std::string> Shared;
  std::string SharedData;
  // The part may be absent, as in a workbook with inline strings; the list then stays empty. A
  // part that is there but does not parse ends the read.
  if (ReadPart(Zip.get(), "xl/sharedStrings.xml", SharedData)) {
    pugi::xml_document Doc;
    if (!ParseXml(SharedData, Doc)) {
      AProblem = "Excel工作簿的共享字符串表已损坏。";
      return false;
    }
    // Empty items are kept as well, because cells refer to this list by position.
    for (pugi::xml_node Si : Child(Doc, "sst").children())
      if (LocalName(Si) == "si") Shared.push_back(StringItemText(Si));
  }
  pugi::xml_document Sheet;
  if (!ParseXml(SheetData, Sheet)) {
    AProblem = "Excel工作表已损坏。";
    return false;
  }
  const pugi::xml_node Data = Child(Child(Sheet, "worksheet"), "sheetData");
  int NextLine = 1;
  for (pugi::xml_node R : Data.children()) {
    if (LocalName(R) != "row") continue;
    TReplyRow Row;
    // A row without a number follows the one before: after row 5 comes 6. Rows left out of the
    // file are not filled in, so Line can jump while the vector has no gap.
    Row.Line = R.attribute("r").as_int(NextLine);
    NextLine = Row.Line + 1;
    int NextColumn = 0;
    for (pugi::xml_node C : R.children()) {
      if (LocalName(C) != "c") continue;
      int Column = NextColumn;
      if (pugi::xml_attribute Ref = C.attribute("r")) {
        const int FromRef = ColumnOfReference(Ref.value());
        if (FromRef >= 0) Column = FromRef;
      }
      NextColumn = Column + 1;
      const std::string Type = C.attribute("t").value();
      std::string Text;
      if (Type == "inlineStr") {
        Text = StringItemText(Child(C, "is"));
      } else {
        const std::string Value = Child(C, "v").text().get();
        if (Type == "s") {
          const long Index = std::strtol(Value.c_str(), nullptr, 10);
          // strtol gives 0 for empty text, so without the first test a cell with no value would
          // take string 0.
          if (!Value.empty() && Index >= 0 && static_cast<std::size_t>(Index) < Shared.size())
            Text = Shared[static_cast<std::size_t>(Index)];
        } else if (Type == "b") {
          Text = Value == "1" ? "TRUE" : Value.empty() ? "" : "FALSE";
        } else {
          // Numbers, errors and the results of formulas ("str"), as the file has them.
          Text = DecodeEscapes(Value);
        }
      }
      // Columns from references stop at 16383, but a cell without one after the last column would
      // count past it.
      if (Column >= 16384) continue;
      // Cells left out of the file become empty text: with A1 and D1 present, the row gets four
      // cells, the middle two empty.
      if (Row.Cells.size() <= static_cast<std::size_t>(Column)) Row.Cells.resize(static_cast<std::size_t>(Column) + 1);
      Row.Cells[static_cast<std::size_t>(Column)] = std::move(Text);
    }
    ATable.Rows.push_back(std::move(Row));
  }
  return true;
}

bool TxXlsx::WriteSheet(const std::string& AFilePath, const std::string& ASheetName,
                        const std::vector<std::vector<std::string>>& ARows, std::string& AProblem) {
  const fs::path Target = TxFile::PathFromUtf8(AFilePath);
  fs::path Part = Target;
  Part += ".part";
  std::error_code Ignored;
  fs::remove(Part, Ignored);
  lxw_workbook_options Options = {};
  Options.constant_memory = LXW_FALSE;
  const std::string PartPath = TxFile::PathToUtf8(Part);
  lxw_workbook* Book = workbook_new_opt(PartPath.c_str(), &Options);
  if (Book == nullptr) {
    AProblem = "不能建立Excel文件。";
    return false;
  }
  lxw_worksheet* Sheet = workbook_add_worksheet(Book, ASheetName.empty() ? nullptr : ASheetName.c_str());
  lxw_format* Bold = workbook_add_format(Book);
  format_set_bold(Bold);
  lxw_format* Wrap = workbook_add_format(Book);
  format_set_text_wrap(Wrap);
  format_set_align(Wrap, LXW_ALIGN_VERTICAL_TOP);
  bool Ok = Sheet != nullptr;
  for (std::size_t R = 0; Ok && R < ARows.size(); ++R) {
    if (R > LXW_ROW_MAX - 1) {
      AProblem = "行数超过Excel的上限。";
      Ok = false;
      break;
    }
    for (std::size_t C = 0; C < ARows[R].size(); ++C) {
      const std::string Text = EscapeLiteralEscapes(ARows[R][C]);
      if (Text.empty()) continue;
      const lxw_error E = worksheet_write_string(Sheet, static_cast<lxw_row_t>(R), static_cast<lxw_col_t>(C),
                                                 Text.c_str(), R == 0 ? Bold : Wrap);
      if (E != LXW_NO_ERROR) {
        AProblem = std::string("写入Excel单元格失败：") + lxw_strerror(E);
        Ok = false;
        break;
      }
    }
  }
  if (Ok) {
    worksheet_set_column(Sheet, 0, 1, 14, nullptr);
    worksheet_set_column(Sheet, 2, 2, 60, nullptr);
    worksheet_set_column(Sheet, 3, 4, 30, nullptr);
    worksheet_freeze_panes(Sheet, 1, 0);
  }
  // Called after a failure too, since it also frees the workbook. The file is put together here,
  // so a full disk shows up now; the message of an earlier failure is kept.
  const lxw_error Closed = workbook_close(Book);
  if (Ok && Closed != LXW_NO_ERROR) {
    AProblem = std::string("Excel文件没有写完：") + lxw_strerror(Closed);
    Ok = false;
  }
  std::error_code Error;
  // Only a closed, complete file takes the target's name, so a failure before this point leaves an
  // existing target as it was.
  if (Ok) fs::rename(Part, Target, Error);
  if (Ok && Error) {
    AProblem = "不能写入文件：" + Error.message();
    Ok = false;
  }
  if (!Ok) fs::remove(Part, Ignored);
  return Ok;
}
