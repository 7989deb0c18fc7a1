#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

// A program folder with a database made by the first start, the database
// object connected to it and the in-memory knowledge base created (empty).
class TKnowledgeBaseFixture : public ::testing::Test {
 protected:
  TKnowledgeBaseFixture();
  ~TKnowledgeBaseFixture() override;

  void Connect();
  void Disconnect();
  // Loads boards, folders, items and the system record, as the start does.
  void LoadAll();
  // Fresh, empty in-memory lists and system record.
  void ResetMemory();

  // Rows of a query, each row's columns as text joined by "|".
  std::vector<std::string> Rows(const std::string& ASQL);

  TScriptedDialogs Dialogs;
  TTempDir ProgramFolder;
  std::string FdbPath;
  TDmDB Dm;
  TAnyDB_Firedac_Firebird DB;
  std::unique_ptr<TSys> SysObject;
  std::unique_ptr<TBoardList> Boards;
  std::unique_ptr<TFolderList> Folders;
  std::unique_ptr<TKnowledgeList> Items;
};
