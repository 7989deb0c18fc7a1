#include "support/TempDatabase.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

TTempFolder::TTempFolder() {
  static std::atomic<unsigned> Counter{0};
  const auto Stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path Base = std::filesystem::temp_directory_path();
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const auto Candidate = Base / ("quillet-test-" + std::to_string(Stamp) + "-" + std::to_string(Counter++));
    if (std::filesystem::create_directory(Candidate)) {
      FPath = Candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TTempFolder::~TTempFolder() {
  std::error_code Ec;
  std::filesystem::remove_all(FPath, Ec);
}

TTempDatabase::TTempDatabase() : FFilePath((FFolder.Path() / "knowledge.fdb").string()) {
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  DB.SetConnectionParams_Local_UTF8(FFilePath);
  Dm.FDConnection1.CreateDatabase();
}

TTempDatabase::~TTempDatabase() { DB.CloseConnection(); }
