/*
 * Sends a change set through the announcer into a log and compares the exact sequence of calls.
 * Put rows must arrive as board, folder, reply and removed rows the other way round, so that a
 * child is reported while its parent is still known.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/team/Unit_TeamAnnounce.h"

namespace {

class TLog : public TKnowledgeChanges {
 public:
  void ItemPut(std::int32_t A) override { Lines.push_back("item+" + std::to_string(A)); }
  void ItemRemoved(std::int32_t A) override { Lines.push_back("item-" + std::to_string(A)); }
  void FolderPut(std::int32_t A) override { Lines.push_back("folder+" + std::to_string(A)); }
  void FolderRemoved(std::int32_t A) override { Lines.push_back("folder-" + std::to_string(A)); }
  void BoardPut(std::int32_t A) override { Lines.push_back("board+" + std::to_string(A)); }
  void BoardRemoved(std::int32_t A) override { Lines.push_back("board-" + std::to_string(A)); }
  // The kind is dropped, so the log counts these calls but cannot tell them apart.
  void ListSaved(TListKind) override { Lines.push_back("list"); }
  void OrderChanged(std::int32_t A) override { Lines.push_back("order" + std::to_string(A)); }
  std::vector<std::string> Lines;
};

TEST(TeamAnnounceTest, ACatchUpIsToldAsLocalEditsAreParentsFirstWhenPutLastWhenRemoved) {
  TTeamChangeSet Changes;
  // Neither list is in the expected order, so passing the rows on as given would fail.
  Changes.Put = {{"T_KNOWLEDGE", 7, 0, {}}, {"T_FOLDER", 5, 0, {}}, {"T_BOARD", 3, 0, {}}, {"T_SYS", 1, 0, {}}};
  Changes.Removed = {{"T_BOARD", 2}, {"T_KNOWLEDGE", 9}, {"T_FOLDER", 4}};
  TLog Log;
  AnnounceTeamChanges(Changes, Log);
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"board+3", "order3", "folder+5", "item+7", "order0", "list", "list",
                                                 "list", "list", "item-9", "folder-4", "board-2"}));
}

}  // namespace
