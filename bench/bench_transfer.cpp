// Replies in and out at the size of a large team's knowledge: importing
// 10,000 rows of a CSV file (read, planned, added in one transaction; and
// the longest the GUI thread is busy with it when the write runs apart),
// exporting 10,000 replies to a workbook and to an archive, and the
// engine's check of a database that holds them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zDataFile.h"
#include "core/db/zDatabaseCare.h"
#include "core/db/zFbValidation.h"
#include "core/transfer/Unit_ReplyExport.h"
#include "core/transfer/Unit_ReplyImport.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/ui/Unit_KnowledgeSearch.h"
#include "core/util/xDateTime.h"
#include "platform/x11/zSystemServices_X11.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

constexpr int Replies = 10000;

// A program folder with a new database emptied of its samples, and the
// knowledge in memory.
struct TKnowledgeBase {
  TKnowledgeBase() : FdbPath(Folder.FilePath("knowledge.fdb")) {
    TDataFile::ProvisionIfMissing(FdbPath);
    DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
    DB.SetConnectionParams_Local_UTF8(FdbPath);
    DB.OpenConnection(false);
    for (const char* Sql : {"DELETE FROM T_KNOWLEDGE", "DELETE FROM T_FOLDER", "DELETE FROM T_BOARD",
                            "UPDATE T_SYS SET BOARDSORTTEXT = NULL"})
      TAnyDB_Firedac::ExecSqlOnConnection(*DB.Connection(), Sql);
    SetActiveAnyDB(&DB);
    Sys = &SysObject;
    BoardList = &Boards;
    FolderList = &Folders;
    KnowledgeList = &Items;
    Places = {Folder.FilePath("images") + "/", Folder.FilePath("files") + "/"};
  }
  ~TKnowledgeBase() {
    Sys = nullptr;
    BoardList = nullptr;
    FolderList = nullptr;
    KnowledgeList = nullptr;
    SetActiveAnyDB(nullptr);
    DB.CloseConnection();
  }
  TScriptedDialogs Dialogs;
  TTempDir Folder;
  std::string FdbPath;
  TDmDB Dm;
  TAnyDB_Firedac_Firebird DB;
  TSys SysObject;
  TBoardList Boards;
  TFolderList Folders;
  TKnowledgeList Items;
  TImportPlaces Places;
};

// 10 boards of 20 folders of 50 replies, with line breaks and commas.
std::string ReplyCsv() {
  std::string Csv = "版块,文件夹,回复\r\n";
  for (int I = 0; I < Replies; ++I)
    Csv += "版块" + std::to_string(I / 1000) + ",文件夹" + std::to_string(I / 50 % 20) + ",\"亲，这是第" +
           std::to_string(I) + "条回复，\r\n包邮，七天无理由退换。\"\r\n";
  return Csv;
}

bool Import(TKnowledgeBase& AKb, const std::string& AFile) {
  TImportSource Source;
  std::string Problem;
  if (!TReplyImport::ReadFile(AFile, Source, Problem)) return false;
  const TImportPlan Plan = TReplyImport::MakePlan(Source, AKb.Places);
  TImportResult Result;
  TKnowledgeChanges Nobody;
  return TReplyImport::Apply(Plan, AKb.DB, AKb.Places, Nobody, Result, Problem) &&
         Result.NewKnowledgeIDs.size() == Replies;
}

void BM_Import10000Rows(benchmark::State& AState) {
  const std::string Csv = ReplyCsv();
  for (auto _ : AState) {
    AState.PauseTiming();
    auto Kb = std::make_unique<TKnowledgeBase>();
    const std::string File = Kb->Folder.WriteFile("replies.csv", Csv);
    AState.ResumeTiming();
    if (!Import(*Kb, File)) AState.SkipWithError("import failed");
    AState.PauseTiming();
    Kb.reset();
    AState.ResumeTiming();
  }
  AState.SetItemsProcessed(AState.iterations() * Replies);
}
BENCHMARK(BM_Import10000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The import as the panel runs it: the plan, the basis and the adoption
// (the search index listening) on the GUI thread, the backup and the write
// apart. Counters: each stretch in ms; gui_longest is the longest the GUI
// thread is busy at a time (before, the backup and the write were on it too).
void BM_Import10000RowsGuiThread(benchmark::State& AState) {
  const std::string Csv = ReplyCsv();
  using TClock = std::chrono::steady_clock;
  const auto Ms = [](TClock::time_point AFrom) {
    return std::chrono::duration<double, std::milli>(TClock::now() - AFrom).count();
  };
  double Plan = 0, Basis = 0, Write = 0, Adopt = 0, Longest = 0;
  for (auto _ : AState) {
    AState.PauseTiming();
    auto Kb = std::make_unique<TKnowledgeBase>();
    TKnowledgeSearch Search;
    Search.Fill();
    TImportSource Source;
    std::string Problem;
    if (!TReplyImport::ReadFile(Kb->Folder.WriteFile("replies.csv", Csv), Source, Problem))
      AState.SkipWithError("read failed");
    AState.ResumeTiming();
    auto Start = TClock::now();
    const TImportPlan ThePlan = TReplyImport::MakePlan(Source, Kb->Places);
    const double PlanMs = Ms(Start);
    Start = TClock::now();
    TImportBasis TheBasis;
    if (!TReplyImport::TakeBasis(ThePlan, TheBasis, Problem)) AState.SkipWithError("basis failed");
    const double BasisMs = Ms(Start);
    Start = TClock::now();
    TImportWritten Written;
    if (!TReplyImport::WriteApart(Kb->FdbPath, Kb->Folder.FilePath("backup") + "/", TxDateTime::LocalNow(), ThePlan,
                                  TheBasis, Kb->Places, {}, Written, Problem))
      AState.SkipWithError("write failed");
    const double WriteMs = Ms(Start);
    Start = TClock::now();
    TImportResult Result;
    TReplyImport::Adopt(Written, Search, Result);
    const double AdoptMs = Ms(Start);
    if (Result.NewKnowledgeIDs.size() != Replies) AState.SkipWithError("import incomplete");
    Plan += PlanMs;
    Basis += BasisMs;
    Write += WriteMs;
    Adopt += AdoptMs;
    Longest = std::max({Longest, PlanMs, BasisMs, AdoptMs});
    AState.PauseTiming();
    Kb.reset();
    AState.ResumeTiming();
  }
  const double N = static_cast<double>(AState.iterations());
  AState.counters["gui_plan_ms"] = Plan / N;
  AState.counters["gui_basis_ms"] = Basis / N;
  AState.counters["gui_adopt_ms"] = Adopt / N;
  AState.counters["gui_longest_ms"] = Longest;
  AState.counters["apart_backup_write_ms"] = Write / N;
  AState.SetItemsProcessed(AState.iterations() * Replies);
}
BENCHMARK(BM_Import10000RowsGuiThread)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export10000Replies(benchmark::State& AState) {
  TKnowledgeBase Kb;
  if (!Import(Kb, Kb.Folder.WriteFile("replies.csv", ReplyCsv()))) AState.SkipWithError("import failed");
  const auto Format = AState.range(0) == 0 ? TExportFormat::efXlsx : TExportFormat::efZip;
  const std::string Target = Kb.Folder.FilePath(Format == TExportFormat::efXlsx ? "out.xlsx" : "out.zip");
  for (auto _ : AState) {
    TExportResult Result;
    std::string Problem;
    if (!TReplyExport::Write(Target, Format, 0, Result, Problem) || Result.Replies != Replies)
      AState.SkipWithError("export failed");
  }
  AState.SetLabel(Format == TExportFormat::efXlsx ? "xlsx" : "zip");
  AState.SetItemsProcessed(AState.iterations() * Replies);
}
BENCHMARK(BM_Export10000Replies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 0: the engine in this process on the open file; 1: what the check after
// the start does, a copy of the open file checked by the checking program
// (copy and process start included).
void BM_Validate10000Replies(benchmark::State& AState) {
  TKnowledgeBase Kb;
  if (!Import(Kb, Kb.Folder.WriteFile("replies.csv", ReplyCsv()))) AState.SkipWithError("import failed");
  const bool Apart = AState.range(0) == 1;
  TSystemServices_X11 System(nullptr);
  for (auto _ : AState) {
    const TValidationReport Report =
        Apart ? TDatabaseCare::CheckCopy(Kb.FdbPath, Kb.Folder.FilePath("check.fdb"), QUILLET_CHECK_DB, System)
              : TFbValidation::RunHere(Kb.FdbPath);
    if (!Report.Ran || Report.Damaged) AState.SkipWithError("validation failed");
  }
  AState.SetLabel(Apart ? "checking program, on a copy" : "in this process");
}
BENCHMARK(BM_Validate10000Replies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
