#pragma once
#include <string>

class TFbConnection;

// Runs a statement script carried by the program on a connection.
class TResSQL_FireDAC {
 public:
  TResSQL_FireDAC(TFbConnection& AConnection, std::string ASQLTexts, std::string ASpliter = "---")
      : FConnection(AConnection), FSQLTexts(std::move(ASQLTexts)), FSpliter(std::move(ASpliter)) {}

  // A structure script: "2:" pieces create a table only when it is missing,
  // other numbered pieces are skipped; failing statements are skipped.
  bool DoAlterStruct();
  // A data script: every piece runs; failing statements are skipped.
  bool DoInitData();

 private:
  TFbConnection& FConnection;  // not owned
  std::string FSQLTexts;
  std::string FSpliter;
};
