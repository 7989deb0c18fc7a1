#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "support/TempDir.h"

// The system's database object, keeping the lines of every statement it
// was asked to run, so tests can compare the generated text.
class TObservedDB : public TAnyDB_Firedac_Firebird {
 public:
  std::vector<std::vector<std::string>> Statements;

 protected:
  std::int32_t ExecSqlText(bool AClearAfter) override {
    Statements.push_back(SqlLines());
    return TAnyDB_Firedac_Firebird::ExecSqlText(AClearAfter);
  }
};

// A fresh, empty embedded Firebird database in a temporary folder, with the
// data module and the database object bound and connected to it.
class TTempDatabase {
 public:
  TTempDatabase();
  ~TTempDatabase();
  TTempDatabase(const TTempDatabase&) = delete;
  TTempDatabase& operator=(const TTempDatabase&) = delete;

  std::string FilePath() const { return FFilePath; }
  const TTempDir& Folder() const { return FFolder; }

  TTempDir FFolder;
  std::string FFilePath;
  TDmDB Dm;
  TObservedDB DB;
};
