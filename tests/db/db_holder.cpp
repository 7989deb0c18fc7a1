// Holds a database file open from a second process: opens it, writes the
// marker file, then waits until its standard input closes.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  TDmDB Dm;
  TAnyDB_Firedac_Firebird DB;
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  DB.SetConnectionParams_Local_UTF8(argv[1]);
  if (!DB.OpenConnection(false)) {
    std::cerr << DB.LastConnectionMessage << "\n";
    return 1;
  }
  std::ofstream(argv[2]) << "open\n";
  while (std::getchar() != EOF) {
  }
  return 0;
}
