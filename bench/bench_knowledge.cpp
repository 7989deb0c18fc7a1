// The knowledge base in memory: loading 10,000 items from a real database
// into the lists, and ordering a board's items by its sort text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_SortText.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zDataFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

// Measures two separate costs of the in-memory knowledge list. For loading, a fixture fills a
// temporary database and makes it the active one, and each round reads it into a new list. Sorting
// needs no database: each round builds bare items that have only an ID and orders them by one
// prepared sort text.
constexpr int ItemCount = 10000;

// A first-start database with ItemCount more items in folder 1 (board 1).
struct TLargeDatabase {
  TLargeDatabase() : Path(Folder.FilePath("knowledge.fdb")) {
    TDataFile::ProvisionIfMissing(Path);
    DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
    DB.SetConnectionParams_Local_UTF8(Path);
    DB.OpenConnection(false);
    SetActiveAnyDB(&DB);
    // One transaction covers the 10,000 inserts, so the commit is paid for once instead of per
    // row.
    DB.BeginTrans();
    for (int i = 0; i < ItemCount; ++i) {
      DB.AddInParam("KnowledgeID", TAnyVariant(1000 + i));
      DB.AddInParam("FolderID", TAnyVariant(1));
      DB.AddInParam("ContentType", TAnyVariant(0));
      DB.AddInParam("Phrase", TAnyVariant(std::string("亲，这是第") + std::to_string(i) + "条回复。"));
      DB.DoInsert("t_Knowledge");
    }
    DB.CommitTrans();
  }
  ~TLargeDatabase() {
    // The global pointer is cleared before the connection closes and DB is destroyed, so it never
    // refers to a dead object.
    SetActiveAnyDB(nullptr);
    DB.CloseConnection();
  }

  TScriptedDialogs Dialogs;
  // Declaration order matters: Path is initialised from Folder, and DB, bound to Dm's connection,
  // must be destroyed before Dm and the folder.
  TTempDir Folder;
  std::string Path;
  TDmDB Dm;
  TAnyDB_Firedac_Firebird DB;
};

void BM_LoadKnowledgeList(benchmark::State& AState) {
  TLargeDatabase Db;
  for (auto _ : AState) {
    TKnowledgeList Items;
    Items.LoadRecords_All();
    benchmark::DoNotOptimize(Items.Count());
  }
  // A fixed figure, 10037, not taken from Items.Count(), so it won't follow a change in the
  // provisioned data.
  AState.counters["items"] = ItemCount + 37;
}
BENCHMARK(BM_LoadKnowledgeList)->Unit(benchmark::kMillisecond);

// The agent's order: every item listed, shuffled, plus a few gone ones.
std::string ShuffledSortText(int ACount) {
  std::vector<std::int32_t> IDs;
  for (int i = 0; i < ACount; ++i) IDs.push_back(i + 1);
  // The fixed seed keeps the order the same from run to run.
  std::shuffle(IDs.begin(), IDs.end(), std::mt19937(42));
  IDs.insert(IDs.begin() + ACount / 2, {999999, 888888});
  return MakeSortText(IDs);
}

void BM_SortItemsByText(benchmark::State& AState) {
  const int Count = static_cast<int>(AState.range(0));
  const std::string Text = ShuffledSortText(Count);
  for (auto _ : AState) {
    AState.PauseTiming();
    TKnowledgeList Items;
    // Sorting changes the list, so each round needs a new one, filled from Count down to 1 outside
    // the timing.
    for (int i = Count; i > 0; --i) {
      auto Item = std::make_unique<TKnowledge>();
      Item->KnowledgeID = i;
      Items.Add(std::move(Item));
    }
    AState.ResumeTiming();
    Items.SortItems_ByText(Text);
    benchmark::DoNotOptimize(Items[0]);
  }
}
BENCHMARK(BM_SortItemsByText)->Arg(500)->Arg(ItemCount)->Unit(benchmark::kMillisecond);

}  // namespace
