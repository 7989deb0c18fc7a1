// The database layer on a real embedded database: inserting and reading N
// boards, and one committed update, the unit of every edit the agent makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/db/zAnyDB_Firedac.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"

namespace {

// Both benchmarks create t_Board in a temporary database and drive it the same way: AddInParam
// supplies the column values, then one insert or update call names the table. The insert run
// starts each round from an empty table, while the update run keeps rewriting a single row. A
// failed write in the timed loops is reported through SkipWithError, so it can't pass as a fast
// result.
void CreateBoards(TTempDatabase& ADb) {
  TAnyDB_Firedac::ExecSqlOnConnection(ADb.Dm.FDConnection1,
                                      "create table t_Board (BoardID integer not null primary key,"
                                      " BoardName varchar(20), FolderSortText varchar(500),"
                                      " KnowledgeSortText varchar(500))");
}

void BM_InsertAndReadBoards(benchmark::State& AState) {
  TScriptedDialogs Dialogs;
  const auto N = static_cast<int>(AState.range(0));
  std::unique_ptr<TTempDatabase> Db;
  for (auto _ : AState) {
    // A fresh database per round, made and dropped outside the timing.
    AState.PauseTiming();
    // Assigning alone would build the second database while the first still exists; the reset ends
    // the old one first.
    Db.reset();
    Db = std::make_unique<TTempDatabase>();
    CreateBoards(*Db);
    AState.ResumeTiming();
    for (int I = 0; I < N; ++I) {
      Db->DB.AddInParam("BoardName", "看板" + std::to_string(I));
      Db->DB.AddInParam("FolderSortText", "1,2,3");
      if (Db->DB.DoInsert_ReturnNewNextID("t_Board", "BoardID") == 0) AState.SkipWithError("insert failed");
    }
    const auto Set = Db->DB.DoSelect_DataSet("select * from t_Board");
    benchmark::DoNotOptimize(Set->RecordCount());
  }
  // The rate counts boards, not rounds: 50 rounds with N = 100 make 5000 items.
  AState.SetItemsProcessed(AState.iterations() * N);
}
BENCHMARK(BM_InsertAndReadBoards)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CommittedUpdate(benchmark::State& AState) {
  TScriptedDialogs Dialogs;
  TTempDatabase Db;
  CreateBoards(Db);
  Db.DB.AddInParam("BoardName", "看板");
  Db.DB.DoInsert_ReturnNewNextID("t_Board", "BoardID");
  int I = 0;
  for (auto _ : AState) {
    // The counter gives "1", "2", "3" and so on, so no round writes the text already stored.
    Db.DB.AddInParam("FolderSortText", std::to_string(++I));
    if (!Db.DB.DoUpdate("t_Board", "BoardID", 1)) AState.SkipWithError("update failed");
  }
}
BENCHMARK(BM_CommittedUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
