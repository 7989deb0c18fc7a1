/*
 * Checks that the lists of boards, folders and items and the system record agree with the database
 * behind them. Most tests load the sample content, change it through the objects or by SQL, and
 * then compare the lists with a direct query or with a second load after ResetMemory. The keys and
 * counts expected here rest on that sample content, so changing it shifts numbers in many tests.
 * The last three tests leave the lists alone and copy the database file, while it is open, while
 * it is closed, and to a place that cannot be written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "KnowledgeBaseFixture.h"
#include "core/db/zDataFile.h"
#include "core/settings/Unit_SettingField.h"
#include "core/util/xFile.h"

namespace {

using IDs = std::vector<std::int32_t>;

// Works on any range whose elements can be dereferenced to a record, which lets one loop serve
// both the board list and the vectors of pointers that the Pick calls return.
template <class TList, class TGetID>
IDs IDsOf(const TList& AList, TGetID AGetID) {
  IDs Result;
  for (const auto& Item : AList) Result.push_back(AGetID(*Item));
  return Result;
}
IDs BoardIDs(const TBoardList& L) {
  return IDsOf(L.Items(), [](const TBoard& B) { return B.BoardID; });
}
IDs FolderIDs(const std::vector<TFolder*>& L) {
  return IDsOf(L, [](const TFolder& F) { return F.FolderID; });
}
IDs ItemIDs(const std::vector<TKnowledge*>& L) {
  return IDsOf(L, [](const TKnowledge& K) { return K.KnowledgeID; });
}

// Loading is left to each test, because one of them has to change the database before the first
// load.
class KnowledgeListsTest : public TKnowledgeBaseFixture {};

TEST_F(KnowledgeListsTest, StartLoadsTheSampleContent) {
  LoadAll();
  EXPECT_EQ(Boards->Count(), 4u);
  EXPECT_EQ(Folders->Count(), 11u);
  EXPECT_EQ(Items->Count(), 37u);
  EXPECT_EQ(Sys->LastActiveBoardID, 1);
  EXPECT_EQ(Sys->BoardSortText, "1,2,3,4");
  EXPECT_EQ(Boards->FirstBoardID(), 1);
  EXPECT_EQ(Boards->Find_ByBoardID(4)->BoardName8(), "Vantorm ");
  EXPECT_EQ(Folders->GetBoardID_ByFolderID(10), 3);
  EXPECT_EQ(Items->Find_ByKnowledgeID(21)->BoardID(), 2);
  EXPECT_EQ(Items->GetCount_ByBoardID(1), 16);
  // Settings and state columns are empty: defaults.
  EXPECT_TRUE(Sys->FSetting->QQ->IsUsed);
  EXPECT_EQ(Sys->FSetting->WeChat->MessageKeyT(), TMessageKey::mkDefault);
  EXPECT_EQ(Sys->FStates->General->LastImageFolder, "");
}

TEST_F(KnowledgeListsTest, BoardTreesComeFromTheSortTexts) {
  LoadAll();
  // Keys named in the sort text come first, in that order, and the rest follow: folders 1, 5 and 9
  // with "9,1" give 9, 1, 5.
  Boards->Find_ByBoardID(1)->FolderSortText = "9,1";
  Boards->Find_ByBoardID(1)->KnowledgeSortText = "20,19,2";
  Folders->SortItems_InOneBoard(1);
  Items->SortItems_InOneBoard(1);
  EXPECT_EQ(FolderIDs(Folders->PickFolderList_ByBoardID(1)), (IDs{9, 1, 5}));
  const IDs Board1 = ItemIDs(Items->PickKnowledgeList_ByBoardID(1));
  EXPECT_EQ(IDs(Board1.begin(), Board1.begin() + 5), (IDs{20, 19, 2, 6, 7}));
  Folders->SortItems_InOneBoard(99);  // unknown board: nothing happens
  EXPECT_EQ(FolderIDs(Folders->PickFolderList_ByBoardID(1)), (IDs{9, 1, 5}));

  // Boards the text does not name need not keep their order. From 1, 2, 3, 4 the text "3" gives 3,
  // 2, 1, 4, as if board 3 had changed places with the first one, and not 3, 1, 2, 4.
  Sys->BoardSortText = "3";
  Boards->Sort_BySys();
  EXPECT_EQ(BoardIDs(*Boards), (IDs{3, 2, 1, 4}));
}

TEST_F(KnowledgeListsTest, ChangesAreWrittenThroughAndReloadTheSame) {
  LoadAll();
  auto Board = std::make_unique<TBoard>();
  Board->BoardName = "新版块";
  Board->BoardID = 77;  // replaced by the next key
  ASSERT_TRUE(Board->DB_Insert());
  EXPECT_EQ(Board->BoardID, 5);
  // The list takes ownership and Board is empty after the move, so the test goes on with the
  // returned pointer.
  TBoard* NewBoard = Boards->Add(std::move(Board));
  // Adds one folder, key 12, and five items, not two, to the lists as well as to the database.
  TBoardProcedure::DB_CreateDemos_1Folder_2Phrases(NewBoard->BoardID);
  TFolder* Demo = Folders->Find_ByFolderName(5, "我的回复");
  ASSERT_NE(Demo, nullptr);
  EXPECT_EQ(Demo->FolderID, 12);
  EXPECT_EQ(ItemIDs(Items->PickKnowledgeList_ByBoardID(5)), (IDs{42, 43, 44, 45, 46}));
  EXPECT_EQ(Items->Find_ByKnowledgeID(46)->Phrase, "Hello, can i help you?");

  NewBoard->BoardName = "改名";
  NewBoard->FolderSortText = "12";
  EXPECT_TRUE(NewBoard->DB_Update());
  TKnowledge* Item = Items->Find_ByKnowledgeID(43);
  Item->SetContentTypeT(TKnowledgeContentType::ctAttachment);
  Item->AttachmentFilePath = "D:\\资料\\报价单.xls";
  EXPECT_TRUE(Item->DB_Update());
  const std::int32_t Copy = TKnowledgeProccedue::DB_CreateOne_CopyFrom(1, *Item);
  EXPECT_EQ(Copy, 47);
  // The row and the list entry go in two separate calls, the row first, while the object is still
  // there to name it.
  TKnowledge* Gone = Items->Find_ByKnowledgeID(44);
  EXPECT_TRUE(Gone->DB_Delete());
  Items->Remove(Gone);

  // Reads the lists through the fixture at each call, so the same lambda serves before and after
  // the reload. The rows are kept in list order, so a changed order fails as well.
  const auto Snapshot = [&] {
    std::vector<std::string> Rows;
    for (const auto& B : Boards->Items()) Rows.push_back(std::to_string(B->BoardID) + B->BoardName + B->FolderSortText);
    for (const auto& F : Folders->Items()) Rows.push_back(std::to_string(F->FolderID) + F->FolderName);
    for (const auto& K : Items->Items())
      Rows.push_back(std::to_string(K->KnowledgeID) + "/" + std::to_string(K->FolderID) + "/" +
                     std::to_string(K->ContentType) + K->Phrase + K->AttachmentFilePath);
    return Rows;
  };
  const auto Before = Snapshot();
  // Drops what is in memory, so a change that never reached the database shows up as a difference.
  ResetMemory();
  LoadAll();
  EXPECT_EQ(Snapshot(), Before);
  EXPECT_EQ(Items->Find_ByKnowledgeID(47)->ContentTypeT(), TKnowledgeContentType::ctAttachment);
}

TEST_F(KnowledgeListsTest, FailedInsertLeavesKeyZeroAndCreatesNoDemo) {
  LoadAll();
  SetActiveAnyDB(nullptr);
  TBoard Board;
  EXPECT_FALSE(Board.DB_Insert());
  EXPECT_EQ(Board.BoardID, 0);
  // The database is back before the next call, so it is the key 0 that keeps the demo content from
  // being made, not a missing connection.
  SetActiveAnyDB(&DB);
  TBoardProcedure::DB_CreateDemos_1Folder_2Phrases(0);
  EXPECT_EQ(Folders->Count(), 11u);
  // A folder whose insert fails still joins the list, with key 0.
  EXPECT_TRUE(DB.DoExecNonQuery("update t_Folder set FolderName = 'x' where FolderID = 1"));
  // Makes the folder insert fail while the connection itself stays open.
  ASSERT_TRUE(TAnyDB_Firedac::ExecSqlOnConnection(Dm.FDConnection1, "alter table T_FOLDER drop FOLDERNAME"));
  EXPECT_EQ(TFolderProcedure::DB_CreateFolder(1, "失败"), 0);
  EXPECT_EQ(Folders->Count(), 12u);
}

TEST_F(KnowledgeListsTest, DeletingABoardsFoldersSkipsNone) {
  LoadAll();
  // Several folders in a row matter: a loop that removes entries while stepping forward would miss
  // the neighbour of each one removed. 11 sample folders and 3 new ones make 14, and 8 remain, so
  // 6 must go.
  for (const char* Name : {"甲", "乙", "丙"}) TFolderProcedure::DB_CreateFolder(4, Name);
  Folders->DB_DeleteFolders_ByBoardID(4);
  EXPECT_TRUE(Folders->PickFolderList_ByBoardID(4).empty());
  EXPECT_EQ(DB.DoSelect_ScalarInt("select count(*) from t_Folder where BoardID = 4"), 0);
  EXPECT_EQ(Folders->Count(), 8u);
}

TEST_F(KnowledgeListsTest, ItemsWithoutAFolderBelongToNoBoard) {
  LoadAll();
  TFolder* Folder = Folders->Find_ByFolderID(2);
  ASSERT_TRUE(Folder->DB_Delete());
  Folders->Remove(Folder);
  EXPECT_EQ(Items->GetCount_ByBoardID(2), 3);  // only folder 6's items
  // The item stays in the list, but its board is found through its folder, and without that the
  // answer is 0.
  EXPECT_EQ(Items->Find_ByKnowledgeID(21)->BoardID(), 0);
}

TEST_F(KnowledgeListsTest, FolderNamesMatchIgnoringOnlyAsciiCase) {
  LoadAll();
  TFolderProcedure::DB_CreateFolder(2, "Abc");
  EXPECT_NE(Folders->Find_ByFolderName(2, "aBC"), nullptr);
  // Full-width letters are not taken as their ASCII counterparts.
  EXPECT_EQ(Folders->Find_ByFolderName(2, "ａｂｃ"), nullptr);
  EXPECT_EQ(Folders->Find_ByFolderName(3, "Abc"), nullptr);
}

TEST_F(KnowledgeListsTest, SystemColumnsAndSettingsAreSaved) {
  LoadAll();
  Sys->BoardSortText = "4,3,2,1";
  Sys->QuickPhrasesText = "好的";
  Sys->PublicPhrasesText = std::string(100000, 'x');  // a long text blob
  Sys->PublicImagesText = "D:\\图\\a.png\r\n";
  Sys->PublicAttachmentsText = "D:\\a.doc\r\n";
  EXPECT_TRUE(Sys->SaveToDB_BoardSortText());
  EXPECT_TRUE(Sys->SaveToDB_QuickPhrasesText());
  EXPECT_TRUE(Sys->SaveToDB_PublicPhrasesText());
  EXPECT_TRUE(Sys->SaveToDB_PublicImagesText());
  EXPECT_TRUE(Sys->SaveToDB_PublicAttachmentsText());
  Sys->FSetting->QQ->IsUsed = false;
  Sys->FSetting->WeChat->SetMessageKeyT(TMessageKey::mkCtrlEnter);
  EXPECT_TRUE(Sys->FSetting->SaveToDB());
  Sys->FStates->General->LastImageFolder = "D:\\图片\\";
  EXPECT_TRUE(Sys->FStates->SaveToDB());
  EXPECT_EQ(Sys->SettingText, "");  // the record's own copy is not refreshed

  ResetMemory();
  LoadAll();
  EXPECT_EQ(Sys->BoardSortText, "4,3,2,1");
  EXPECT_EQ(Sys->QuickPhrasesText, "好的");
  EXPECT_EQ(Sys->PublicPhrasesText.size(), 100000u);
  EXPECT_EQ(Sys->PublicImagesText, "D:\\图\\a.png\r\n");
  EXPECT_EQ(Sys->PublicAttachmentsText, "D:\\a.doc\r\n");
  EXPECT_FALSE(Sys->FSetting->QQ->IsUsed);
  EXPECT_EQ(Sys->FSetting->WeChat->MessageKeyT(), TMessageKey::mkCtrlEnter);
  EXPECT_EQ(Sys->FStates->General->LastImageFolder, "D:\\图片\\");
}

TEST_F(KnowledgeListsTest, MissingSystemRowGivesDefaults) {
  EXPECT_TRUE(DB.DoExecNonQuery("delete from t_Sys where SysID = 1"));
  // Set against the default first, so that the true found below proves the failed load resets the
  // settings and does not just leave them untouched.
  Sys->FSetting->QQ->IsUsed = false;
  EXPECT_FALSE(Sys->LoadFromDB_AndAssignToOther());
  EXPECT_EQ(Sys->LastActiveBoardID, 1);
  EXPECT_TRUE(Sys->FSetting->QQ->IsUsed);
  EXPECT_EQ(Sys->BoardSortText, "");
  // Writes touch no row and are lost, silently.
  Sys->BoardSortText = "1";
  // True means that the statement ran, not that a row was stored: an update that matches no row
  // still counts as success.
  EXPECT_TRUE(Sys->SaveToDB_BoardSortText());
  EXPECT_TRUE(Sys->FSetting->SaveToDB());
  EXPECT_EQ(DB.DoSelect_ScalarInt("select count(*) from t_Sys"), 0);
}

TEST_F(KnowledgeListsTest, BackupWhileOpenIsAConsistentDatabase) {
  EXPECT_TRUE(DB.DoExecNonQuery("update t_Board set BoardName = '备份前' where BoardID = 2"));
  const std::string Target = ProgramFolder.FilePath("新文件夹/备份_20261215-090000.fdb");
  ASSERT_TRUE(TDataFile::BackupTo(DB, FdbPath, Target));
  // The connection keeps working afterwards.
  EXPECT_TRUE(DB.DoExecNonQuery("update t_Board set BoardName = '备份后' where BoardID = 2"));

  // A second connection with its own data module opens the copy, so the fixture's own database
  // stays open.
  TDmDB OtherDm;
  TAnyDB_Firedac_Firebird Other;
  Other.BindConnection(&OtherDm.FDConnection1, &OtherDm.FDTransaction1);
  Other.SetConnectionParams_Local_UTF8(Target);
  ASSERT_TRUE(Other.OpenConnection(false)) << Other.LastConnectionMessage;
  // The first name, not the second: a change made after the backup must not reach the copy.
  EXPECT_EQ(Other.DoSelect_ScalarStr("select BoardName from t_Board where BoardID = 2"), "备份前");
  EXPECT_EQ(Other.DoSelect_ScalarInt("select count(*) from t_Knowledge"), 37);
  EXPECT_TRUE(Other.DoExecNonQuery("update t_Board set BoardName = 'w' where BoardID = 1"));
  Other.CloseConnection();
}

TEST_F(KnowledgeListsTest, BackupOfAClosedDatabaseIsAPlainCopy) {
  Disconnect();
  const std::string Target = ProgramFolder.FilePath("closed.fdb");
  ASSERT_TRUE(TDataFile::BackupTo(DB, FdbPath, Target));
  // Connect opens FdbPath, so this makes the query below run on the copy.
  FdbPath = Target;
  Connect();
  EXPECT_EQ(DB.DoSelect_ScalarInt("select count(*) from t_Board"), 4);
}

TEST_F(KnowledgeListsTest, BackupFailureIsReported) {
  // A plain file stands where the path needs a folder, so the target cannot be created.
  const std::string Blocked = ProgramFolder.WriteFile("blocker", "x");
  EXPECT_FALSE(TDataFile::BackupTo(DB, FdbPath, Blocked + "/sub/backup.fdb"));
  // A failed backup must leave the open database writable.
  EXPECT_TRUE(DB.DoExecNonQuery("update t_Board set BoardName = 'ok' where BoardID = 1"));
}

}  // namespace
