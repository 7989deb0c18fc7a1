#pragma once
#include <algorithm>
#include <utility>

template <class T, class TGetID>
void SortByText(std::vector<T>& AItems, std::string_view AText, TSortTextVariant AVariant, TGetID AGetID) {
  if (AText.empty() && AVariant != TSortTextVariant::stvFolders) return;
  const TSortTextIndex Index(AText);
  if (AVariant == TSortTextVariant::stvBoards) {
    // The exchange order decides where unlisted boards end up; kept as is.
    for (std::size_t i = 0; i + 1 < AItems.size(); ++i)
      for (std::size_t j = i + 1; j < AItems.size(); ++j)
        if (Index.Compare(AGetID(AItems[i]), AGetID(AItems[j])) == 1) std::swap(AItems[i], AItems[j]);
    return;
  }
  // Listed by place, then unlisted by identifier: a total order, so any
  // sort gives what an exchange sort with the identifier as tie-break gives.
  std::stable_sort(AItems.begin(), AItems.end(), [&](const T& A, const T& B) {
    const int Result = Index.Compare(AGetID(A), AGetID(B));
    return Result == -1 || (Result == 0 && AGetID(A) < AGetID(B));
  });
}
