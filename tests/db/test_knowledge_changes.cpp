// Every edit command announces what it stored, and the search that listens
// stays exactly what a search filled anew from the lists would be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "KnowledgeBaseFixture.h"
#include "core/ui/Unit_BoardCommands.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_KnowledgeSearch.h"
#include "core/util/xFile.h"

namespace {

using TContent = TKnowledgeCommands::TContent;
using TRow = std::tuple<TSearchKind, std::int32_t, std::string, std::string>;

// Turns the search rows into tuples so that whole vectors can be compared. Their order counts too:
// the same entries found in another order are a difference.
std::vector<TRow> RowsOf(const TKnowledgeSearch& ASearch, const std::string& AQuery) {
  std::vector<TRow> Rows;
  for (const TSearchRow& Row : ASearch.Query(AQuery, &TxFile::FileExists))
    Rows.emplace_back(Row.Kind, Row.ID, Row.Text, Row.Location);
  return Rows;
}

// Counts what was told, to prove a refused write tells nothing.
struct TCountingListener : TKnowledgeChanges {
  // One counter serves all kinds of event, so a test sees that something was told but not which
  // event it was.
  int Told = 0;
  void ItemPut(std::int32_t) override { ++Told; }
  void ItemRemoved(std::int32_t) override { ++Told; }
  void FolderPut(std::int32_t) override { ++Told; }
  void FolderRemoved(std::int32_t) override { ++Told; }
  void BoardPut(std::int32_t) override { ++Told; }
  void BoardRemoved(std::int32_t) override { ++Told; }
  void PictureRenamed(const std::string&, const std::string&) override { ++Told; }
  void ListSaved(TListKind) override { ++Told; }
};

// Both command objects are built on one announcer, which passes what they store on to the live
// search and to the counter.
class KnowledgeChangesTest : public TKnowledgeBaseFixture {
 protected:
  // Fill reads the lists, so LoadAll has to come first. The live search is not filled again after
  // this; it can only stay right through what the announcer tells it.
  KnowledgeChangesTest() {
    LoadAll();
    Search.Fill();
    Changes.Listen(&Search);
    Changes.Listen(&Counter);
  }

  // The live search answers every probe as a freshly filled one does.
  void ExpectFollowed(const std::vector<std::string>& AProbes, const std::string& AWhat) {
    // Built anew on each call, so it shows the lists as they are after the latest edit. A missing
    // entry and a stale one both turn up as a difference.
    TKnowledgeSearch Fresh;
    Fresh.Fill();
    for (const std::string& Probe : AProbes) EXPECT_EQ(RowsOf(Search, Probe), RowsOf(Fresh, Probe)) << AWhat << ": " << Probe;
  }

  // Stands before Commands and BoardCommands because members are built in order of declaration and
  // both are initialised with it.
  TKnowledgeAnnouncer Changes;
  TKnowledgeSearch Search;
  TCountingListener Counter;
  TKnowledgeCommands Commands{Changes};
  TBoardCommands BoardCommands{Changes};
};

// The cases build on each other and cannot be reordered: the item change needs the item added
// before it, and the final folder delete looks in board 2 for what the folder copy put there.
TEST_F(KnowledgeChangesTest, EveryEditPathIsFollowedByTheSearch) {
  const std::string OldPicture = ProgramFolder.FilePath("旧图.png");
  std::ofstream(OldPicture) << "png";
  // The edits capture these by reference and read them only when run. All three are still 0 while
  // the table is built; the board rename works because the board add has stored its key by then.
  std::int32_t NewFolder = 0, NewItem = 0, NewBoard = 0;
  struct TCase {
    const char* What;
    std::function<bool()> Edit;
    std::vector<std::string> Probes;
  };
  const std::vector<TCase> Cases = {
      {"board add with its sample replies",
       [&] { return (NewBoard = BoardCommands.Add(0, [](std::string& AName) { AName = "售前组"; return true; })) > 0; },
       {"江浙沪包邮", "售前组", "好评"}},
      {"board rename", [&] { return BoardCommands.Modify(0, NewBoard, [](std::string& AName) { AName = "售后组"; return true; }); },
       {"江浙沪包邮", "售后组", "售前组"}},
      {"folder add", [&] { return (NewFolder = Commands.AddFolder(0, 1, "退换货")) > 0; }, {"退换货"}},
      {"folder rename", [&] { return Commands.RenameFolder(0, NewFolder, "退货流程"); }, {"退换货", "退货流程"}},
      {"item add",
       [&] {
         return (NewItem = Commands.AddItem(0, NewFolder, {TKnowledgeContentType::ctPhrase, "七天无理由退货", OldPicture, ""})) > 0;
       },
       {"七天无理由", "退货"}},
      {"item change", [&] { return Commands.UpdateItem(0, NewItem, {TKnowledgeContentType::ctPhrase, "十五天无理由退货", OldPicture, ""}); },
       {"七天", "十五天", "退货"}},
      {"picture rename", [&] { return !Commands.RenamePicture(0, OldPicture, "新图.png").empty(); }, {"旧图", "新图", "十五天"}},
      {"item to another folder", [&] { return Commands.SetItemFolder(0, NewItem, 1); }, {"十五天", "退货流程"}},
      {"item moved to another board", [&] { return Commands.MoveItemToBoard(0, NewItem, NewBoard) > 0; }, {"十五天"}},
      {"item copied to another board", [&] { return Commands.CopyItemToBoard(0, NewItem, 1) > 0; }, {"十五天"}},
      {"folder moved to another board", [&] { return Commands.MoveFolderToBoard(0, NewFolder, NewBoard) > 0; }, {"退货流程", "十五天"}},
      {"folder copied to another board",
       [&] { return Commands.CopyFolderToBoard(0, NewFolder, 2, {}) > 0; }, {"退货流程"}},
      {"item delete", [&] { return Commands.DeleteItem(0, NewItem); }, {"十五天"}},
      {"list save", [&] { return Commands.SaveList(0, TListKind::lkPublicPhrases, "欢迎再来\r\n稍等片刻"); }, {"欢迎再来", "稍等"}},
      {"quick list save", [&] { return Commands.SaveList(0, TListKind::lkQuickPhrases, "马上发货"); }, {"马上发货"}},
      {"folder delete", [&] { return Commands.DeleteFolder(0, Folders->Find_ByFolderName(2, "退货流程")->FolderID); },
       {"退货流程"}},
  };
  for (const TCase& C : Cases) {
    const int Before = Counter.Told;
    // ASSERT, because a later case would otherwise run with a key that is still 0.
    ASSERT_TRUE(C.Edit()) << C.What;
    EXPECT_GT(Counter.Told, Before) << C.What << " told nothing";
    ExpectFollowed(C.Probes, C.What);
  }
  // The new board's sample replies are found at once.
  EXPECT_FALSE(RowsOf(Search, "江浙沪包邮").empty());

  // A board emptied of its replies and folders goes with everything in it.
  for (const TKnowledge* Item : Items->PickKnowledgeList_ByBoardID(NewBoard)) {
    ASSERT_TRUE(Commands.DeleteItem(0, Item->KnowledgeID));
  }
  ASSERT_TRUE(BoardCommands.Delete(0, NewBoard, false));
  ExpectFollowed({"售后组", "江浙沪包邮", "退货流程"}, "board delete");
}

TEST_F(KnowledgeChangesTest, APictureRenamedOntoAnotherFilesNameKeepsBoth) {
  const std::string Lower = ProgramFolder.FilePath("smile.png");
  const std::string Upper = ProgramFolder.FilePath("Smile.png");
  std::ofstream(Lower) << "lower";
  // On a file system that ignores case this would overwrite the file made above, so the checks
  // below are compiled only off Windows.
  std::ofstream(Upper) << "upper";
  const std::int32_t Reply = Commands.AddItem(0, 1, {TKnowledgeContentType::ctPhrase, "笑", Upper, ""});
  ASSERT_GT(Reply, 0);
#ifndef _WIN32
  // Names keep their case here: "Smile.png" is another file.
  EXPECT_EQ(Commands.RenamePicture(0, Lower, "Smile.png"), "");
  // Reading the target back gives "lower" if the rename replaced it, which the empty result alone
  // would not show.
  std::ifstream Kept(Upper);
  std::string Content;
  Kept >> Content;
  EXPECT_EQ(Content, "upper");
  EXPECT_TRUE(std::filesystem::exists(Lower));
  EXPECT_EQ(Items->Find_ByKnowledgeID(Reply)->ImageFilePath, Upper);
#endif
}

TEST_F(KnowledgeChangesTest, ARefusedWriteTellsNothing) {
  // Taken once for the whole test, so the comparison at the end covers all the refusals together.
  const int Before = Counter.Told;
  // An identifier nobody has, and a picture rename onto a name with a folder.
  EXPECT_FALSE(Commands.UpdateItem(0, 999999, {TKnowledgeContentType::ctPhrase, "x", "", ""}));
  EXPECT_FALSE(Commands.RenameFolder(0, 999999, "x"));
  const std::string Picture = ProgramFolder.FilePath("a.png");
  std::ofstream(Picture) << "png";
  // The new name carries a folder part; the empty result means the rename was refused.
  EXPECT_EQ(Commands.RenamePicture(0, Picture, "../b.png"), "");
  EXPECT_TRUE(std::filesystem::exists(Picture));
  // A database that refuses: nothing changes and nothing is told.
  Disconnect();
  EXPECT_EQ(Commands.AddFolder(0, 1, "断开"), 0);
  EXPECT_FALSE(Commands.SaveList(0, TListKind::lkQuickPhrases, "断开"));
  EXPECT_EQ(Counter.Told, Before);
  // The list in memory must not gain a folder that the database did not take.
  EXPECT_EQ(Folders->Find_ByFolderName(1, "断开"), nullptr);
}

}  // namespace
