#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include "core/db/zFbClient.h"

namespace {
// After the last test the engine is stopped as the program does at exit, so
// the leak check at exit sees what the program itself would leave behind.
class TEngineShutdown : public testing::Environment {
 public:
  void TearDown() override { FbShutdownEngine(); }
};
const auto* const GEngineShutdown = testing::AddGlobalTestEnvironment(new TEngineShutdown);
}  // namespace

TTempDatabase::TTempDatabase() : FFilePath((FFolder.Path() / "knowledge.fdb").string()) {
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  DB.SetConnectionParams_Local_UTF8(FFilePath);
  Dm.FDConnection1.CreateDatabase();
}

TTempDatabase::~TTempDatabase() { DB.CloseConnection(); }
