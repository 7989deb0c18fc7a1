/*
 * Builds a provisioned database file in a temporary folder, connects to it and points the
 * process-wide objects at instances the fixture owns.
 */
#include "KnowledgeBaseFixture.h"

#include "core/db/zDataFile.h"

// FdbPath is built from ProgramFolder, which therefore has to stay declared before it.
TKnowledgeBaseFixture::TKnowledgeBaseFixture() : FdbPath(ProgramFolder.FilePath("knowledge.fdb")) {
  EXPECT_TRUE(TDataFile::ProvisionIfMissing(FdbPath));
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  Connect();
  SetActiveAnyDB(&DB);
  ResetMemory();
}

TKnowledgeBaseFixture::~TKnowledgeBaseFixture() {
  // The globals do not own their objects: they are cleared here, before the owning members are
  // destroyed.
  Sys = nullptr;
  BoardList = nullptr;
  FolderList = nullptr;
  KnowledgeList = nullptr;
  SetActiveAnyDB(nullptr);
  Disconnect();
}

void TKnowledgeBaseFixture::Connect() {
  DB.SetConnectionParams_Local_UTF8(FdbPath);
  // A failure leaves only Connect; the caller goes on.
  ASSERT_TRUE(DB.OpenConnection(false)) << DB.LastConnectionMessage;
}

void TKnowledgeBaseFixture::Disconnect() { DB.CloseConnection(); }

void TKnowledgeBaseFixture::ResetMemory() {
  SysObject = std::make_unique<TSys>();
  Boards = std::make_unique<TBoardList>();
  Folders = std::make_unique<TFolderList>();
  Items = std::make_unique<TKnowledgeList>();
  Sys = SysObject.get();
  BoardList = Boards.get();
  FolderList = Folders.get();
  KnowledgeList = Items.get();
}

void TKnowledgeBaseFixture::LoadAll() {
  ASSERT_TRUE(Boards->LoadRecords_All());
  ASSERT_TRUE(Folders->LoadRecords_All());
  ASSERT_TRUE(Items->LoadRecords_All());
  SysObject->LoadFromDB_AndAssignToOther();
}

std::vector<std::string> TKnowledgeBaseFixture::Rows(const std::string& ASQL) {
  std::vector<std::string> Result;
  const auto Set = DB.DoSelect_DataSet(ASQL);
  EXPECT_TRUE(Set->Active()) << ASQL << ": " << DB.LastExceptionMessage;
  for (Set->First(); !Set->Eof(); Set->Next()) {
    std::string Row;
    // Empty columns keep their bar, so 1, an empty text and "x" give "1||x". Trimming removes the
    // padding of fixed-length names in system tables.
    for (int i = 0; i < Set->FieldCount(); ++i) Row += (i ? "|" : "") + TxStr::Trim(Set->Fields(i).AsString());
    Result.push_back(Row);
  }
  return Result;
}
