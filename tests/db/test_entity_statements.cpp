/*
 * Runs the entities' insert, update and delete against the fixture's recording database and
 * compares the recorded statement with the expected lines, spaces included. The cases share one
 * database and run in order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DbFixture.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"

namespace {

using TLines = std::vector<std::string>;

class EntityStatementTest : public TDbFixture {};

// The statements the entities' own operations send, line by line.
TEST_F(EntityStatementTest, EntityOperationsSendTheExactTexts) {
  const std::vector<std::pair<std::function<bool()>, TLines>> Cases = {
      {[] {
         TBoard B;
         // The table is still empty, so the update matches no row and must nevertheless return
         // true.
         B.BoardID = 4;
         return B.DB_Update();
       },
       {"Update t_Board Set BoardName=:BoardName,FolderSortText=:FolderSortText,KnowledgeSortText=:KnowledgeSortText ",
        " where BoardID=:BoardID"}},
      {[] {
         TFolder F;
         F.FolderID = 3;
         return F.DB_Delete();
       },
       {"delete from t_Folder ", " where FolderID=:FolderID"}},
      {[] {
         TKnowledge K;
         return K.DB_Insert();
       },
       {"Insert Into t_Knowledge(FolderID,ContentType,Phrase,AttachmentFilePath,ImageFilePath,KnowledgeID) "
        "Values(:FolderID,:ContentType,:Phrase,:AttachmentFilePath,:ImageFilePath,:KnowledgeID)"}},
      {[] {
         TBoard B;
         // The preset 9 must be replaced: the first board inserted into the empty table comes back
         // as 1.
         B.BoardID = 9;
         return B.DB_Insert() && B.BoardID == 1;
       },
       {"Insert Into t_Board(BoardName,FolderSortText,KnowledgeSortText,BoardID) "
        "Values(:BoardName,:FolderSortText,:KnowledgeSortText,:BoardID)"}},
  };
  for (const auto& [Run, Expected] : Cases) {
    // Drops what the previous case recorded, so the count below covers one operation.
    DB().Statements.clear();
    EXPECT_TRUE(Run()) << Expected[0];
    // Stops the test before Statements[0] is read from an empty list.
    ASSERT_EQ(DB().Statements.size(), 1u) << Expected[0];
    EXPECT_EQ(DB().Statements[0], Expected);
    EXPECT_TRUE(StateIsEmpty()) << Expected[0];
  }
}

}  // namespace
