/*
 * Orders identifiers by a comma-joined sort text and builds such a text from a list.
 * CompareID_InIDs searches the text anew for each comparison, while TSortTextIndex looks places up
 * in a map built once; both leave the decision to CompareFound, which keeps their results alike.
 */
#include "core/data/Unit_SortText.h"

#include <utility>

#include "core/util/xStr.h"

namespace {

// The places count only when both were found. Two unlisted identifiers compare as 0, which leaves
// their order to the caller.
int CompareFound(bool AFound1, std::size_t APlace1, bool AFound2, std::size_t APlace2) {
  if (!AFound1 && !AFound2) return 0;
  if (!AFound1) return 1;
  if (!AFound2) return -1;
  return APlace1 < APlace2 ? -1 : (APlace1 > APlace2 ? 1 : 0);
}

}  // namespace

int CompareID_InIDs(std::int32_t AID1, std::int32_t AID2, std::string_view AText) {
  if (AID1 == AID2) return 0;
  // The added commas make whole identifiers match: in "12,3" the search for ",1," finds nothing,
  // while ",12," is found at 0 and ",3," at 3, so 12 comes before 3.
  const std::string Search = "," + std::string(AText) + ",";
  const std::size_t P1 = Search.find("," + std::to_string(AID1) + ",");
  const std::size_t P2 = Search.find("," + std::to_string(AID2) + ",");
  return CompareFound(P1 != std::string::npos, P1, P2 != std::string::npos, P2);
}

TSortTextIndex::TSortTextIndex(std::string_view AText) {
  std::size_t Place = 0;
  // try_emplace keeps the first place of a repeated identifier, but Place still moves on:
  // "5,7,5,9" gives 5 place 0, 7 place 1 and 9 place 3. The gap does no harm, as places are merely
  // compared.
  for (std::string& ID : TxStr::SplitListText(AText)) FFirstPlace.try_emplace(std::move(ID), Place++);
}

int TSortTextIndex::Compare(std::int32_t AID1, std::int32_t AID2) const {
  if (AID1 == AID2) return 0;
  const auto It1 = FFirstPlace.find(std::to_string(AID1));
  const auto It2 = FFirstPlace.find(std::to_string(AID2));
  return CompareFound(It1 != FFirstPlace.end(), It1 != FFirstPlace.end() ? It1->second : 0, It2 != FFirstPlace.end(),
                      It2 != FFirstPlace.end() ? It2->second : 0);
}

std::string MakeSortText(const std::vector<std::int32_t>& AIDs) {
  std::string Text;
  for (std::int32_t ID : AIDs) Text += (Text.empty() ? "" : ",") + std::to_string(ID);
  return Text;
}
