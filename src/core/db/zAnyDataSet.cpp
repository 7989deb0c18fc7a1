/*
 * Holds fetched rows in memory with a cursor that Open places on the first row.
 */
#include "core/db/zAnyDataSet.h"

#include <stdexcept>

#include "core/util/xStr.h"

void TAnyDataSet::Open(std::vector<std::string> AFieldNames, std::vector<std::vector<TAnyVariant>> ARows) {
  FFieldNames = std::move(AFieldNames);
  FRows = std::move(ARows);
  FCurrent = 0;
  FActive = true;
}

void TAnyDataSet::Close() {
  FActive = false;
  FFieldNames.clear();
  FRows.clear();
  FCurrent = 0;
}

int TAnyDataSet::FindField(const std::string& AFieldName) const {
  // With duplicate column names the first one wins; later ones are reachable by index only.
  for (std::size_t I = 0; I < FFieldNames.size(); ++I)
    if (TxStr::SameText(FFieldNames[I], AFieldName)) return static_cast<int>(I);
  return -1;
}

const TAnyVariant& TAnyDataSet::Fields(int AIndex) const {
  if (Eof()) throw std::out_of_range("no current record");
  // The checked at() rejects a column past the end, and a negative index too, since the cast makes
  // it huge.
  return FRows[static_cast<std::size_t>(FCurrent)].at(static_cast<std::size_t>(AIndex));
}

const TAnyVariant& TAnyDataSet::FieldByName(const std::string& AFieldName) const {
  const int Index = FindField(AFieldName);
  if (Index < 0) throw std::out_of_range("Field '" + AFieldName + "' not found");
  return Fields(Index);
}
