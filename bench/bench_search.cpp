// Type-to-find over 10,000 knowledge items: one keystroke's query, and
// building the index from scratch.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/search/Unit_SearchIndex.h"
#include "core/util/zUtf8.h"

namespace {

// Generates a repeatable set of items and their folders, puts them into a search index and times
// the index. The build benchmark fills a new index each round. The query benchmarks fill one
// before timing starts and then repeat a single query against it, reporting hits and text size as
// counters. Item and folder numbering must agree between MakeItems and Fill.
constexpr int ItemCount = 10000;
constexpr int FolderCount = 200;

// Replies of realistic length and mix: Chinese with punctuation, some Latin
// and digits, a picture or a file on some.
std::vector<TSearchEntry> MakeItems() {
  const char* const Words[] = {"您好",   "亲",   "请问", "有什么", "可以",   "帮您", "快递", "已经", "发出", "订单号",
                               "退货",   "地址", "客服", "售后",   "谢谢",   "稍等", "查询", "物流", "签收", "包裹",
                               "优惠券", "活动", "价格", "颜色",   "尺码",   "库存", "发货", "时间", "今天", "明天",
                               "银行卡", "退款", "到账", "工作日", "iPhone", "VIP",  "SKU",  "App",  "OK",   "重新"};
  const char* const Marks[] = {"，", "。", "！", "？", " ", ""};
  // A fixed seed gives each benchmark the same items, so the times of different queries can be
  // compared.
  std::mt19937 Random(42);
  std::vector<TSearchEntry> Items;
  Items.reserve(ItemCount);
  for (int i = 0; i < ItemCount; ++i) {
    TSearchEntry E;
    E.ID = 1000 + i;
    E.Kind = TSearchKind::skKnowledge;
    E.FolderID = 1 + i % FolderCount;
    // Fill derives a folder's board by the same formula, and the two must stay equal. Item 203
    // gets folder 1 + 203 % 200 = 4 and board 1 + 4 % 10 = 5, and Fill puts folder 4 on board 5.
    E.BoardID = 1 + E.FolderID % 10;
    const int Length = 4 + static_cast<int>(Random() % 24);  // words: about 10 to 70 characters
    for (int w = 0; w < Length; ++w) {
      E.Phrase += Words[Random() % std::size(Words)];
      if (Random() % 4 == 0) E.Phrase += Marks[Random() % std::size(Marks)];
    }
    // The number makes each phrase distinct and gives the rare_item query its target: the phrase
    // of item 1234 ends in "1234".
    E.Phrase += std::to_string(i);
    // Multiples of 7 get a picture and multiples of 11 a file, so item 77 has both and item 1
    // neither.
    if (i % 7 == 0) E.PictureFile = "images/图片" + std::to_string(i) + ".png";
    if (i % 11 == 0) E.AttachmentFiles = "D:\\资料\\说明书" + std::to_string(i) + ".pdf";
    Items.push_back(std::move(E));
  }
  return Items;
}

// Characters the items' texts hold, for the cost per character.
double CharCount(const std::vector<TSearchEntry>& AItems) {
  double Count = 0;
  // Utf8Next advances Pos by a whole character, so the loop counts characters, not bytes: "快递"
  // adds 2, though it takes 6 bytes.
  for (const auto& E : AItems)
    for (const std::string* Text : {&E.Phrase, &E.PictureFile, &E.AttachmentFiles})
      for (std::size_t Pos = 0; Pos < Text->size(); ++Count) Utf8Next(*Text, Pos);
  return Count;
}

void Fill(TSearchIndex& AIndex, const std::vector<TSearchEntry>& AItems) {
  for (int f = 1; f <= FolderCount; ++f) AIndex.PutFolder(f, 1 + f % 10, "文件夹" + std::to_string(f));
  for (const auto& E : AItems) AIndex.Put(E);
}

void BM_SearchBuildIndex(benchmark::State& AState) {
  const auto Items = MakeItems();
  for (auto _ : AState) {
    // The index lives inside the timed loop, so the time includes destroying it as well as filling
    // it.
    TSearchIndex Index;
    Fill(Index, Items);
    benchmark::DoNotOptimize(Index.Count());
  }
  AState.counters["items"] = ItemCount;
}
BENCHMARK(BM_SearchBuildIndex)->Unit(benchmark::kMillisecond);

// One keystroke: the query compiled and run over every item, hits ranked.
void BM_SearchQuery(benchmark::State& AState, const char* AQuery) {
  const auto Items = MakeItems();
  TSearchIndex Index;
  Fill(Index, Items);
  std::size_t Hits = 0;
  for (auto _ : AState) {
    const auto Result = Index.Query(AQuery);
    // The index doesn't change between rounds, so the last round's hit count stands for the run.
    Hits = Result.size();
    benchmark::DoNotOptimize(Result.data());
  }
  AState.counters["hits"] = static_cast<double>(Hits);
  AState.counters["chars"] = CharCount(Items);
}
BENCHMARK_CAPTURE(BM_SearchQuery, initials_kd, "kd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchQuery, syllables_kuaidi, "kuaidi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchQuery, one_letter_n, "n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchQuery, chinese_kuaidi, "快递")->Unit(benchmark::kMillisecond);
// Mixes characters with typed letters: 退, the initial h, 地 and the syllable zhi together spell
// 退货地址, which needs two of the word list's entries side by side.
BENCHMARK_CAPTURE(BM_SearchQuery, mixed_thdz, "退h地zhi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchQuery, rare_item, "1234")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchQuery, no_match, "xqzv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchQuery, two_terms, "kd qs")->Unit(benchmark::kMillisecond);

}  // namespace
