#include "support/TempDatabase.h"

TTempDatabase::TTempDatabase() : FFilePath((FFolder.Path() / "knowledge.fdb").string()) {
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  DB.SetConnectionParams_Local_UTF8(FFilePath);
  Dm.FDConnection1.CreateDatabase();
}

TTempDatabase::~TTempDatabase() { DB.CloseConnection(); }
