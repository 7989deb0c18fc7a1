#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Sort texts carry the agent's order as decimal identifiers joined by ",".
// Listed identifiers come first in the order of the text (a repeated one at
// its first place), unlisted ones after all listed ones.

// -1, 0 or 1: where id1 goes relative to id2 by the text.
int CompareID_InIDs(std::int32_t AID1, std::int32_t AID2, std::string_view AText);

// The first place of each identifier in a sort text, so that a whole list is
// ordered with one pass over the text instead of a search per comparison.
class TSortTextIndex {
 public:
  explicit TSortTextIndex(std::string_view AText);
  // Same result as CompareID_InIDs with the indexed text.
  int Compare(std::int32_t AID1, std::int32_t AID2) const;

 private:
  std::unordered_map<std::string, std::size_t> FFirstPlace;
};

// How a list reacts to its sort text.
enum class TSortTextVariant {
  // Boards: an empty text leaves the list alone; unlisted ones keep no
  // particular order among themselves.
  stvBoards,
  // Folders: unlisted ones ascend by identifier; an empty text sorts all so.
  stvFolders,
  // Items: like folders, but an empty text leaves the list alone.
  stvKnowledge,
};

// Reorders AItems (anything with a 32-bit identifier given by AGetID).
template <class T, class TGetID>
void SortByText(std::vector<T>& AItems, std::string_view AText, TSortTextVariant AVariant, TGetID AGetID);

std::string MakeSortText(const std::vector<std::int32_t>& AIDs);

#include "core/data/Unit_SortText.inl"
