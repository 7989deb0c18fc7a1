#pragma once
#include <string>

#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"

// A connection of its own to a local database file, apart from the
// program's: for work on another thread, or on a file the program does not
// hold. Opened by DB().OpenConnection; closed when it goes.
class TOwnConnection {
 public:
  explicit TOwnConnection(const std::string& AFdbFilePath) {
    FDB.BindConnection(&FDm.FDConnection1, &FDm.FDTransaction1);
    FDB.SetConnectionParams_Local_UTF8(AFdbFilePath);
  }
  TOwnConnection(const TOwnConnection&) = delete;
  TOwnConnection& operator=(const TOwnConnection&) = delete;

  TAnyDB_Firedac_Firebird& DB() { return FDB; }
  TFbConnection& Connection() { return FDm.FDConnection1; }

 private:
  // Made before the object that uses it, and gone after it.
  TDmDB FDm;
  TAnyDB_Firedac_Firebird FDB;
};
