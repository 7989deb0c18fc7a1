// The knowledge tree of one board built from the in-memory lists: 5,000
// items in 50 folders, ordered by sort texts, and the rebuild after a move
// changed the order.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <random>

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_SortText.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"

namespace {

constexpr int FolderCount = 50;

// One board with AItems replies spread over its folders, in a shuffled
// order, installed as the process's lists for as long as it lives.
struct TBoardInMemory {
  explicit TBoardInMemory(int AItems) {
    auto Board = std::make_unique<TBoard>();
    Board->BoardID = 1;
    std::vector<std::int32_t> FolderIDs, ItemIDs;
    for (int F = 1; F <= FolderCount; ++F) {
      auto Folder = std::make_unique<TFolder>();
      Folder->FolderID = F;
      Folder->BoardID = 1;
      Folder->FolderName = "文件夹" + std::to_string(F);
      Folders.Add(std::move(Folder));
      FolderIDs.push_back(F);
    }
    for (int I = 1; I <= AItems; ++I) {
      auto Item = std::make_unique<TKnowledge>();
      Item->KnowledgeID = I;
      Item->FolderID = 1 + I % FolderCount;
      Item->Phrase = "亲，这是第" + std::to_string(I) + "条回复，江浙沪包邮，其它省市不包邮的哦。";
      Items.Add(std::move(Item));
      ItemIDs.push_back(I);
    }
    std::mt19937 Random(7);
    std::shuffle(FolderIDs.begin(), FolderIDs.end(), Random);
    std::shuffle(ItemIDs.begin(), ItemIDs.end(), Random);
    Board->FolderSortText = MakeSortText(FolderIDs);
    Board->KnowledgeSortText = MakeSortText(ItemIDs);
    Boards.Add(std::move(Board));
    BoardList = &Boards;
    FolderList = &Folders;
    KnowledgeList = &Items;
  }
  ~TBoardInMemory() {
    BoardList = nullptr;
    FolderList = nullptr;
    KnowledgeList = nullptr;
  }
  TBoardList Boards;
  TFolderList Folders;
  TKnowledgeList Items;
};

// A tree on its own: nothing else to show, no window for dialogs.
struct TLoneHost final : TBoardHost {
  TFrameKnowledge* FrameOfBoard(std::int32_t) override { return nullptr; }
  void MakeBoardActive(std::int32_t) override {}
  QWidget* DialogOwner() override { return nullptr; }
};

struct TLoneFrame {
  TKnowledgeAnnouncer Changes;
  TKnowledgeCommands Commands{Changes};
  TLoneHost Host;
  TFrameKnowledge Frame{nullptr, 1, Commands, Host};
};

void BM_BuildTree(benchmark::State& AState) {
  TBoardInMemory Data(static_cast<int>(AState.range(0)));
  TLoneFrame Lone;
  TFrameKnowledge& Frame = Lone.Frame;
  const QTreeWidget* Tree = Frame.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
  for (auto _ : AState) {
    Frame.ClearNodes();
    Frame.BuildNodes_All();
    benchmark::DoNotOptimize(Tree->topLevelItemCount());
  }
  AState.counters["rows"] = static_cast<double>(AState.range(0) + 2 * FolderCount);
}
BENCHMARK(BM_BuildTree)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A folder dropped before another: the order text changes, the tree is
// built anew from it.
void BM_RebuildAfterMove(benchmark::State& AState) {
  TBoardInMemory Data(static_cast<int>(AState.range(0)));
  TLoneFrame Lone;
  TFrameKnowledge& Frame = Lone.Frame;
  Frame.BuildNodes_All();
  QTreeWidget* Tree = Frame.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
  TBoard* Board = Data.Boards[0];
  for (auto _ : AState) {
    QTreeWidgetItem* Last = Tree->takeTopLevelItem(Tree->topLevelItemCount() - 1);
    Tree->insertTopLevelItem(0, Last);
    Board->FolderSortText = Frame.MakeSortText_Folders();
    Board->KnowledgeSortText = Frame.MakeSortText_Knowledges();
    Frame.ClearNodes();
    Frame.BuildNodes_All();
  }
}
BENCHMARK(BM_RebuildAfterMove)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
