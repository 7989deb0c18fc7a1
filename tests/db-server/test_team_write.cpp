// Leads write to the team server; a save never silently overwrites
// another's, agents are refused in the team's words.
#include <gtest/gtest.h>

#include "TeamServerFixture.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zFbSession.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/team/Unit_TeamWrite.h"

namespace {

class TeamWriteTest : public TTeamServerFixture {
 protected:
  void SetUp() override {
    TTeamServerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Both connections log in as the same lead with the editor role, so what tells two savers
    // apart in these tests is the row's stamp, not the user.
    for (TFbConnection* Connection : {&First, &Second}) {
      Login("lena", "secret1", TTeamSchema::EditorRole).Apply(*Connection);
      Connection->Open();
    }
  }
  static std::string Phrase(const TTeamRow& ARow) { return ARow.Field("PHRASE")->AsString(); }

  TFbConnection First;
  TFbConnection Second;
};

TEST_F(TeamWriteTest, TwoLeadsSavingOneReplyTheSecondIsToldAndShownTheFirst) {
  TTeamWriter Lead1(First, Login("lena", "secret1", TTeamSchema::EditorRole));
  TTeamWriter Lead2(Second, Login("lena", "secret1", TTeamSchema::EditorRole));
  const TTeamWriteOutcome Added = Lead1.Insert("T_KNOWLEDGE", {{"FOLDERID", TAnyVariant(0)}, {"PHRASE", "三天内发货"}});
  ASSERT_EQ(Added.Result, TTeamWriteResult::twDone) << Added.Problem;
  EXPECT_TRUE(TTeamSchema::IsTeamKey(Added.Key));
  // The stamp both leads start from. It is kept unchanged to the end: current for the first save
  // below, stale for each later use.
  const double Seen = Lead1.Current("T_KNOWLEDGE", Added.Key)->Stamp;

  EXPECT_EQ(Lead1.Update("T_KNOWLEDGE", Added.Key, Seen, {{"PHRASE", "两天内发货"}}).Result, TTeamWriteResult::twDone);
  EXPECT_EQ(Lead2.Update("T_KNOWLEDGE", Added.Key, Seen, {{"PHRASE", "当天发货"}}).Result,
            TTeamWriteResult::twChangedMeanwhile);
  // The refused save left no trace: the text read here is still the first lead's.
  const std::optional<TTeamRow> Now = Lead2.Current("T_KNOWLEDGE", Added.Key);
  ASSERT_TRUE(Now.has_value());
  EXPECT_EQ(Phrase(*Now), "两天内发货");
  // Taking the current one in and saving again is allowed.
  EXPECT_EQ(Lead2.Update("T_KNOWLEDGE", Added.Key, Now->Stamp, {{"PHRASE", "当天发货"}}).Result,
            TTeamWriteResult::twDone);
  EXPECT_EQ(Phrase(*Lead1.Current("T_KNOWLEDGE", Added.Key)), "当天发货");

  // A delete on a stale stamp is a change meanwhile too.
  EXPECT_EQ(Lead1.Delete("T_KNOWLEDGE", Added.Key, Seen).Result, TTeamWriteResult::twChangedMeanwhile);
  EXPECT_EQ(Lead1.Delete("T_KNOWLEDGE", Added.Key, Lead1.Current("T_KNOWLEDGE", Added.Key)->Stamp).Result,
            TTeamWriteResult::twDone);
  EXPECT_FALSE(Lead1.Current("T_KNOWLEDGE", Added.Key).has_value());
  // A row that is gone has no current value, and an update on it is told as a change meanwhile,
  // not by a result of its own.
  EXPECT_EQ(Lead2.Update("T_KNOWLEDGE", Added.Key, Seen, {{"PHRASE", "x"}}).Result,
            TTeamWriteResult::twChangedMeanwhile);
}

TEST_F(TeamWriteTest, ASaveMeetingATransactionStillRunningIsToldAsAChangeMeanwhile) {
  TTeamWriter Lead1(First, Login("lena", "secret1", TTeamSchema::EditorRole));
  const TTeamWriteOutcome Added = Lead1.Insert("T_BOARD", {{"BOARDNAME", "售后"}});
  ASSERT_EQ(Added.Result, TTeamWriteResult::twDone);
  const double Seen = Lead1.Current("T_BOARD", Added.Key)->Stamp;
  TFbSession Running(Second);
  Running.Begin();
  Running.Run("UPDATE T_BOARD SET BOARDNAME = '退换' WHERE BOARDID = :K",
              TFbSession::Params({{"K", TAnyVariant(Added.Key)}}));
  // The other update is not committed, so Seen still matches what this lead can read; the refusal
  // comes from the row being held. The commit follows on this same thread, so a save that waited
  // for it without limit would hang the test.
  EXPECT_EQ(Lead1.Update("T_BOARD", Added.Key, Seen, {{"BOARDNAME", "物流"}}).Result,
            TTeamWriteResult::twChangedMeanwhile);
  Running.Commit();
  EXPECT_EQ(Lead1.Current("T_BOARD", Added.Key)->Field("BOARDNAME")->AsString(), "退换");
}

TEST_F(TeamWriteTest, AgentsAndLeadsWithoutTheirRoleAreRefusedInPlainWords) {
  TTeamWriter Lead(First, Login("lena", "secret1", TTeamSchema::EditorRole));
  const TTeamWriteOutcome Added = Lead.Insert("T_BOARD", {{"BOARDNAME", "售后"}});
  ASSERT_EQ(Added.Result, TTeamWriteResult::twDone);
  // A current stamp, so that a refusal below is due to the missing role and not to a stale row.
  const double Seen = Lead.Current("T_BOARD", Added.Key)->Stamp;
  // An agent was not given the editor role; the lead has it but does not name it in this login.
  for (const TTeamLogin& Who : {Login("anna", "secret1"), Login("lena", "secret1")}) {
    SCOPED_TRACE(Who.User);
    TFbConnection Connection;
    Who.Apply(Connection);
    Connection.Open();
    TTeamWriter Writer(Connection, Who);
    // The list is built before the loop body runs, so insert, update and delete are tried in this
    // order for one login before the first outcome is checked.
    for (const TTeamWriteOutcome& Outcome :
         {Writer.Insert("T_BOARD", {{"BOARDNAME", "x"}}),
          Writer.Update("T_BOARD", Added.Key, Seen, {{"BOARDNAME", "x"}}), Writer.Delete("T_BOARD", Added.Key, Seen)}) {
      EXPECT_EQ(Outcome.Result, TTeamWriteResult::twNotEditor);
      EXPECT_EQ(Outcome.Problem, "团队回复只能由组长修改。");
    }
  }
  // Neither login's update nor delete touched the row.
  EXPECT_EQ(Lead.Current("T_BOARD", Added.Key)->Field("BOARDNAME")->AsString(), "售后");
}

}  // namespace
