#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include "db/zFbClient.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define QUILLET_LEAK_CHECKER 1
#else
#define QUILLET_LEAK_CHECKER 0
#endif

namespace {
// After the last test the engine is stopped as the program does at exit, and
// under the leak checker the check runs right then: the client library's own
// thread is still parked, whereas at exit it ends while the checker walks the
// threads, which now and then crashes the checker.
class TEngineShutdown : public testing::Environment {
 public:
  void TearDown() override {
    FbShutdownEngine();
#if QUILLET_LEAK_CHECKER
    __lsan_do_leak_check();
#endif
  }
};
const auto* const GEngineShutdown = testing::AddGlobalTestEnvironment(new TEngineShutdown);
}  // namespace

TTempDatabase::TTempDatabase() : FFilePath((FFolder.Path() / "knowledge.fdb").string()) {
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  DB.SetConnectionParams_Local_UTF8(FFilePath);
  Dm.FDConnection1.CreateDatabase();
}

TTempDatabase::~TTempDatabase() { DB.CloseConnection(); }
