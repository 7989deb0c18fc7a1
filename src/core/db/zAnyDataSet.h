#pragma once
#include <string>
#include <vector>

#include "core/db/zAnyParam.h"

// A result set as the layer hands it out: the rows are fetched when it is
// opened, so a caller may walk it after the statement's transaction ended.
// A set whose statement failed is closed (not Active) and empty.
class TAnyDataSet {
 public:
  bool Active() const { return FActive; }
  void Open(std::vector<std::string> AFieldNames, std::vector<std::vector<TAnyVariant>> ARows);
  void Close();

  int FieldCount() const { return static_cast<int>(FFieldNames.size()); }
  const std::string& FieldName(int AIndex) const { return FFieldNames.at(static_cast<std::size_t>(AIndex)); }
  // Column index by name (ASCII case ignored), -1 when there is none.
  int FindField(const std::string& AFieldName) const;

  int RecordCount() const { return static_cast<int>(FRows.size()); }
  // 1-based number of the current row; 0 when there is none.
  int RecNo() const { return Eof() ? 0 : FCurrent + 1; }
  bool IsEmpty() const { return FRows.empty(); }
  bool Eof() const { return FCurrent >= RecordCount(); }
  void First() { FCurrent = 0; }
  void Next() {
    if (!Eof()) ++FCurrent;
  }

  // Value of a column of the current row; std::out_of_range without a row
  // or column.
  const TAnyVariant& Fields(int AIndex) const;
  const TAnyVariant& FieldByName(const std::string& AFieldName) const;

 private:
  bool FActive = false;
  std::vector<std::string> FFieldNames;
  std::vector<std::vector<TAnyVariant>> FRows;
  int FCurrent = 0;
};
