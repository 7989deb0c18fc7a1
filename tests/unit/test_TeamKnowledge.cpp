/*
 * Checks how rows of a shared team database live beside the agent's own boards, folders and
 * replies, and what the status texts say about them. The fixture hangs its own lists into the
 * global pointers, PutTeamRowsIntoLists merges change sets into them, and the edit commands then
 * look rows up there. Team rows must therefore be merged before a command can refuse them. The
 * status tests at the end use no lists and compare finished texts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/team/Unit_TeamKnowledge.h"
#include "core/team/Unit_TeamStatus.h"
#include "core/ui/Unit_KnowledgeCommands.h"

namespace {

// Team ids here are T + 1 to T + 3, far from the own ids 1, 10 and 100, and still fit a signed
// 32-bit integer, which ends at 2147483647.
constexpr std::int32_t T = 1000000000;

// The agent's own board 1 with folder 10 and reply 100 in memory.
class TeamKnowledgeTest : public ::testing::Test {
 protected:
  TeamKnowledgeTest() {
    // The merge and the commands get no list as an argument; they reach these objects through the
    // global pointers.
    BoardList = &Boards;
    FolderList = &Folders;
    KnowledgeList = &Items;
    auto Board = std::make_unique<TBoard>();
    Board->BoardID = 1;
    Board->BoardName = "own";
    // Add takes over the object, and Board is empty after the move, so its fields have to be set
    // before this line. The folder and the reply follow the same pattern.
    Boards.Add(std::move(Board));
    auto Folder = std::make_unique<TFolder>();
    Folder->FolderID = 10;
    Folder->BoardID = 1;
    Folders.Add(std::move(Folder));
    auto Item = std::make_unique<TKnowledge>();
    Item->KnowledgeID = 100;
    Item->FolderID = 10;
    Items.Add(std::move(Item));
  }
  ~TeamKnowledgeTest() override {
    // The lists are members and die after this body. Without the reset the globals would point at
    // destroyed lists when the next test starts.
    BoardList = nullptr;
    FolderList = nullptr;
    KnowledgeList = nullptr;
  }

  // A chain of ids: reply T + 3 lies in folder T + 2, which lies on board T + 1. The T_SYS row has
  // id 1, the same number as the agent's own board, and must not end up in a list.
  static TTeamChangeSet TeamBoard() {
    TTeamChangeSet C;
    // Parents after their rows: the order of a catch-up is the server's.
    C.Put = {{"T_KNOWLEDGE", T + 3, 1, {{"FOLDERID", TAnyVariant(T + 2)}, {"PHRASE", TAnyVariant("您好，请稍等")}}},
             {"T_FOLDER", T + 2, 1, {{"BOARDID", TAnyVariant(T + 1)}, {"FOLDERNAME", TAnyVariant("常用")}}},
             {"T_BOARD", T + 1, 1, {{"BOARDNAME", TAnyVariant("团队")}}},
             {"T_SYS", 1, 1, {{"QUICKPHRASESTEXT", TAnyVariant("team")}}}};
    return C;
  }

  // Google Test builds a new fixture for each test, so changes made to these lists do not reach
  // the next one.
  TBoardList Boards;
  TFolderList Folders;
  TKnowledgeList Items;
};

TEST_F(TeamKnowledgeTest, TeamRowsJoinTheOwnOnesAndTheSystemRowStaysOut) {
  const TTeamChangeSet Taken = PutTeamRowsIntoLists(TeamBoard());
  // One own board plus one from the team. The T_SYS row must not count as a third.
  ASSERT_EQ(Boards.Count(), 2u);
  ASSERT_NE(Boards.Find_ByBoardID(T + 1), nullptr);
  EXPECT_EQ(Boards.Find_ByBoardID(T + 1)->BoardName, "团队");
  ASSERT_NE(Folders.Find_ByFolderID(T + 2), nullptr);
  EXPECT_EQ(Folders.Find_ByFolderID(T + 2)->BoardID, T + 1);
  ASSERT_NE(Items.Find_ByKnowledgeID(T + 3), nullptr);
  EXPECT_EQ(Items.Find_ByKnowledgeID(T + 3)->Phrase, "您好，请稍等");
  // The reply's row names just its folder, so T + 1 has to be found by way of folder T + 2.
  EXPECT_EQ(Items.Find_ByKnowledgeID(T + 3)->BoardID(), T + 1);
  // The returned set leaves out the T_SYS row and is sorted: the board, last among the three in
  // the input, is now in front, and the reply at the back.
  ASSERT_EQ(Taken.Put.size(), 3u);
  EXPECT_EQ(Taken.Put.front().Table, "T_BOARD");
  EXPECT_EQ(Taken.Put.back().Table, "T_KNOWLEDGE");
}

TEST_F(TeamKnowledgeTest, AChangedRowIsChangedInPlaceAndARemovedFolderTakesItsReplies) {
  PutTeamRowsIntoLists(TeamBoard());
  TTeamChangeSet Renamed;
  // The id is already in the list, so the count must stay at 2 while the name changes. A second
  // entry with the same id would make it 3.
  Renamed.Put = {{"T_BOARD", T + 1, 2, {{"BOARDNAME", TAnyVariant("售后")}}}};
  PutTeamRowsIntoLists(Renamed);
  EXPECT_EQ(Boards.Count(), 2u);
  EXPECT_EQ(Boards.Find_ByBoardID(T + 1)->BoardName, "售后");

  TTeamChangeSet Gone;
  // Just the folder is listed as removed. Its reply T + 3 has to go with it, while the own reply
  // 100 in folder 10 stays.
  Gone.Removed = {{"T_FOLDER", T + 2}};
  PutTeamRowsIntoLists(Gone);
  EXPECT_EQ(Folders.Find_ByFolderID(T + 2), nullptr);
  EXPECT_EQ(Items.Find_ByKnowledgeID(T + 3), nullptr);
  EXPECT_NE(Items.Find_ByKnowledgeID(100), nullptr);

  TTeamChangeSet BoardGone;
  BoardGone.Removed = {{"T_BOARD", T + 1}};
  PutTeamRowsIntoLists(BoardGone);
  EXPECT_EQ(Boards.Count(), 1u);
}

// Every edit that would touch a team row is refused before the database is
// asked; copying a team reply to an own board is not.
TEST_F(TeamKnowledgeTest, EditsOnTeamRowsAreRefusedCopiesToOwnBoardsAreNot) {
  PutTeamRowsIntoLists(TeamBoard());
  // The base class can be used as it stands; this test looks at results and lists, not at
  // announcements.
  TKnowledgeChanges None;
  TKnowledgeCommands Commands(None);
  const TKnowledgeCommands::TContent Content{TKnowledgeContentType::ctPhrase, "x", "", ""};
  // Commands that return an id report a refusal as 0, the others as false.
  EXPECT_EQ(Commands.AddFolder(0, T + 1, "新"), 0);
  EXPECT_FALSE(Commands.RenameFolder(0, T + 2, "新"));
  EXPECT_FALSE(Commands.DeleteFolder(0, T + 2));
  EXPECT_EQ(Commands.AddItem(0, T + 2, Content), 0);
  EXPECT_FALSE(Commands.UpdateItem(0, T + 3, Content));
  EXPECT_FALSE(Commands.DeleteItem(0, T + 3));
  // Both directions are refused: a team reply into own folder 10, and own reply 100 into a team
  // folder.
  EXPECT_FALSE(Commands.SetItemFolder(0, T + 3, 10));
  EXPECT_FALSE(Commands.SetItemFolder(0, 100, T + 2));
  EXPECT_EQ(Commands.MoveItemToBoard(0, T + 3, 1), 0);
  EXPECT_EQ(Commands.MoveItemToBoard(0, 100, T + 1), 0);
  // A copy leaves its source alone, so here it is the target board that leads to the refusal.
  EXPECT_EQ(Commands.CopyItemToBoard(0, 100, T + 1), 0);
  EXPECT_EQ(Commands.MoveFolderToBoard(0, T + 2, 1), 0);
  EXPECT_EQ(Commands.CopyFolderToBoard(0, 10, T + 1, {100}), 0);
  EXPECT_FALSE(Commands.SaveBoardOrder(0, T + 1, "x", "y"));
  // A refusal must also leave the lists in memory as they were, not just return the right value.
  EXPECT_EQ(Items.Find_ByKnowledgeID(T + 3)->Phrase, "您好，请稍等");
  EXPECT_EQ(Items.Find_ByKnowledgeID(T + 3)->FolderID, T + 2);
  EXPECT_EQ(Folders.Find_ByFolderID(T + 2)->FolderName, "常用");
  // With own ids alone the check lets the edit pass. It is asked directly because this fixture
  // opens no database.
  EXPECT_FALSE(TKnowledgeCommands::RefusedForTeam(0, {1, 10, 100}));
}

TEST(TeamStatusTest, TheLineSaysWhenTheBoardsWereInStepOrWhichCopyShows) {
  // Single digits show that hours, minutes and seconds are padded to two places. The offline text
  // stops at the minutes, and a null clock means there is no copy to name.
  const TTeamClock At{9, 5, 7};
  EXPECT_EQ(TeamSyncedText(At), "团队回复已同步 09:05:07");
  EXPECT_EQ(TeamOfflineText(&At), "团队服务器连接不上，使用 09:05 的副本");
  EXPECT_EQ(TeamOfflineText(nullptr), "团队服务器连接不上，还没有团队回复的副本");
}

// Replies may hold anything, placeholders included: each text stays where
// it belongs.
TEST(TeamStatusTest, TheLeadsQuestionShowsBothTextsAsTheyAre) {
  // The own text holds %s and the server's holds %m. Filling a template step by step could take
  // such a mark inside a reply for a placeholder and put the other text there. The #13#10 marks
  // are plain characters in the expected string, not line breaks.
  EXPECT_EQ(TeamChangedMeanwhileText("满100%m减10", "满%s减"),
            "这条团队回复刚刚被别人修改了。#13#10#13#10服务器上的：满100%m减10#13#10你的：满%s减"
            "#13#10#13#10用你的修改覆盖服务器上的吗？选“否”则保留服务器上的。");
  EXPECT_EQ(TeamDeleteChangedMeanwhileText("%s"),
            "这条团队回复刚刚被别人修改了：#13#10#13#10%s#13#10#13#10仍然删除吗？");
}

}  // namespace
