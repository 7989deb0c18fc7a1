#include "core/team/Unit_TeamSchema.h"

#include "core/db/zFbSession.h"
#include "core/db/zResSQL_FireDAC.h"
#include "core/db/zSqlScript.h"
#include "core/util/xRes.h"
#include "core/util/xStr.h"

std::vector<std::string> TTeamSchema::TeamObjectStatements() {
  const std::string Table = TombstoneTable;
  std::vector<std::string> Statements;
  for (const TTable& T : Tables) {
    const std::string Name = T.Name;
    Statements.push_back("ALTER TABLE " + Name + " ADD CHANGETX BIGINT");
    Statements.push_back("CREATE INDEX IX_" + Name + "_CHANGETX ON " + Name + " (CHANGETX)");
  }
  Statements.push_back("CREATE TABLE " + Table +
                       " (TABLENAME VARCHAR(31) NOT NULL, ROWKEY INTEGER NOT NULL, CHANGETX BIGINT NOT NULL)");
  Statements.push_back("CREATE INDEX IX_" + Table + "_CHANGETX ON " + Table + " (CHANGETX)");
  // Team keys live in a range of their own, far above the keys an agent's
  // own file hands out, so the two never meet in the program's lists.
  Statements.push_back(std::string("CREATE SEQUENCE ") + KeySequence + " START WITH " + std::to_string(FirstKey));
  for (const TTable& T : Tables) {
    const std::string Name = T.Name;
    // The stamp is the writing transaction: a reader's mark is the oldest
    // transaction still active when it last looked.
    Statements.push_back("CREATE TRIGGER " + Name + "_STAMP FOR " + Name +
                         " ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN NEW.CHANGETX = CURRENT_TRANSACTION; END");
    // The event is delivered at commit only; a rollback posts nothing.
    Statements.push_back(
        "CREATE TRIGGER " + Name + "_CHANGED FOR " + Name +
        " ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS BEGIN IF (DELETING) THEN INSERT INTO " + Table +
        " (TABLENAME, ROWKEY, CHANGETX) VALUES ('" + Name + "', OLD." + T.Key + ", CURRENT_TRANSACTION); POST_EVENT '" +
        ChangeEvent + "'; END");
  }
  Statements.push_back(std::string("CREATE ROLE ") + EditorRole);
  for (const TTable& T : Tables) {
    const std::string Name = T.Name;
    Statements.push_back("GRANT SELECT ON " + Name + " TO PUBLIC");
    if (T.LeadsWrite) Statements.push_back("GRANT INSERT, UPDATE, DELETE ON " + Name + " TO ROLE " + EditorRole);
    // A trigger's own writes are checked against the trigger, not the caller.
    Statements.push_back("GRANT INSERT ON " + Table + " TO TRIGGER " + Name + "_CHANGED");
  }
  Statements.push_back("GRANT SELECT ON " + Table + " TO PUBLIC");
  Statements.push_back(std::string("GRANT USAGE ON SEQUENCE ") + KeySequence + " TO ROLE " + EditorRole);
  return Statements;
}

namespace {
// Our schema without the sample rows, which are an agent's first start.
void CreateOurSchema(TFbConnection& AConnection) {
  TFbSession Session(AConnection);
  for (const std::string& Piece : SplitScript(RemoveScriptComments(TxRes::ReadText("knowledge_new.sql")), "---")) {
    const std::string Statement = StatementForEngine(Piece);
    if (!TxStr::StartsText("INSERT", Statement)) Session.Run(Statement);
  }
  TTeamSchema::Upgrade(AConnection);
}
}  // namespace

void TTeamSchema::CreateCopy(TFbConnection& AConnection) {
  CreateOurSchema(AConnection);
  TFbSession Session(AConnection);
  for (const TTable& T : Tables) Session.Run(std::string("ALTER TABLE ") + T.Name + " ADD CHANGETX BIGINT");
  Session.Run(std::string("CREATE TABLE ") + CopyMarkTable + " (MARK DOUBLE PRECISION NOT NULL, SYNCEDAT TIMESTAMP)");
  Session.Run(std::string("INSERT INTO ") + CopyMarkTable + " (MARK) VALUES (0)");
}

void TTeamSchema::Create(TFbConnection& AConnection) {
  CreateOurSchema(AConnection);
  TFbSession Session(AConnection);
  for (const std::string& Statement : TeamObjectStatements()) Session.Run(Statement);
  Session.Run("INSERT INTO T_SYS (SYSID, BOARDSORTTEXT) VALUES (1, '')");
}

void TTeamSchema::Upgrade(TFbConnection& AConnection) {
  TResSQL_FireDAC(AConnection, TxRes::ReadText("SQL_001_Struct"), "---").DoAlterStruct();
}
