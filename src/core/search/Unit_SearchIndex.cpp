/*
 * Keeps searchable items and folders in two dense arrays, each with a map from identity to slot,
 * and answers queries by scanning the items. Put and PutFolder insert or overwrite; removals fill
 * the gap with the last element, so array order carries no meaning and the maps must be updated
 * with every move. A query scores the folder names first, then ranks each item by its own text or
 * its folder's name, and sorts the hits.
 */
#include "core/search/Unit_SearchIndex.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// The part of a path after its last folder separator (either kind).
std::string_view FileNameOf(std::string_view APath) {
  const auto Slash = APath.find_last_of("/\\");
  return Slash == std::string_view::npos ? APath : APath.substr(Slash + 1);
}

// The defaulted comparison follows member order: match class first, then own text before folder
// name, then length. Reordering the members changes the ranking.
struct TRank {
  TSearchMatchClass Class;
  bool ByFolderName;
  std::uint32_t Length;

  friend auto operator<=>(const TRank&, const TRank&) = default;
};

// Begins with the same three criteria as TRank; kind and IDs follow so that equally good hits come
// out in a repeatable order.
auto OrderKey(const TSearchHit& H) {
  return std::make_tuple(H.Score.Class, H.ByFolderName, H.Score.Length, H.Kind, H.BoardID, H.FolderID, H.ID);
}

}  // namespace

bool SearchHitBefore(const TSearchHit& A, const TSearchHit& B) { return OrderKey(A) < OrderKey(B); }

void TSearchIndex::Put(const TSearchEntry& AEntry) {
  TItem Item{AEntry.Kind, AEntry.ID, AEntry.BoardID, AEntry.FolderID, TSearchText()};
  Item.Text.AddField(AEntry.Phrase);
  Item.Text.AddField(FileNameOf(AEntry.PictureFile));
  const std::string_view Files = AEntry.AttachmentFiles;
  for (std::size_t Start = 0; Start < Files.size();) {
    // Without a further line break find_first_of gives npos, and min turns that into the end of
    // the text. A "\r\n" pair yields an empty name between its two characters.
    const auto End = std::min(Files.find_first_of("\r\n", Start), Files.size());
    Item.Text.AddField(FileNameOf(Files.substr(Start, End - Start)));
    Start = End + 1;
  }
  const auto Key = KeyOf(AEntry.Kind, AEntry.ID);
  if (auto It = FSlotOfKey.find(Key); It != FSlotOfKey.end()) {
    FItems[It->second] = std::move(Item);
  } else {
    FSlotOfKey.emplace(Key, FItems.size());
    FItems.push_back(std::move(Item));
  }
}

void TSearchIndex::RemoveSlot(std::size_t ASlot) {
  FSlotOfKey.erase(KeyOf(FItems[ASlot].Kind, FItems[ASlot].ID));
  if (ASlot + 1 != FItems.size()) {
    // With slots 0 to 2, removing slot 0 moves item 2 there and points its key at 0. The last slot
    // skips this, as it would move onto itself and bring its erased key back.
    FItems[ASlot] = std::move(FItems.back());
    FSlotOfKey[KeyOf(FItems[ASlot].Kind, FItems[ASlot].ID)] = ASlot;
  }
  FItems.pop_back();
}

template <class TPred>
void TSearchIndex::RemoveItemsIf(TPred APred) {
  // Runs backwards because RemoveSlot fills slot i from the end, with an item that was already
  // tested and kept.
  for (std::size_t i = FItems.size(); i-- > 0;)
    if (APred(FItems[i])) RemoveSlot(i);
}

bool TSearchIndex::Remove(TSearchKind AKind, std::int32_t AID) {
  const auto It = FSlotOfKey.find(KeyOf(AKind, AID));
  if (It == FSlotOfKey.end()) return false;
  RemoveSlot(It->second);
  return true;
}

void TSearchIndex::ReplaceKind(TSearchKind AKind, const std::vector<TSearchEntry>& AEntries) {
  RemoveItemsIf([AKind](const TItem& I) { return I.Kind == AKind; });
  for (const auto& E : AEntries) {
    // Entries of another kind are skipped, so a call never touches items outside AKind.
    if (E.Kind != AKind) continue;
    Put(E);
  }
}

void TSearchIndex::PutFolder(std::int32_t AFolderID, std::int32_t ABoardID, std::string_view AName) {
  TFolder Folder{AFolderID, ABoardID, TSearchText(AName)};
  if (auto It = FSlotOfFolder.find(AFolderID); It != FSlotOfFolder.end()) {
    // Knowledge items carry a copy of their folder's board, so they have to follow when the folder
    // moves. The old board is compared before the folder is overwritten.
    if (FFolders[It->second].BoardID != ABoardID)
      for (auto& I : FItems)
        if (I.Kind == TSearchKind::skKnowledge && I.FolderID == AFolderID) I.BoardID = ABoardID;
    FFolders[It->second] = std::move(Folder);
  } else {
    FSlotOfFolder.emplace(AFolderID, FFolders.size());
    FFolders.push_back(std::move(Folder));
  }
}

void TSearchIndex::RemoveFolder(std::int32_t AFolderID) {
  // Done before the lookup, so items go even when the folder itself was never put in.
  RemoveItemsIf([AFolderID](const TItem& I) { return I.Kind == TSearchKind::skKnowledge && I.FolderID == AFolderID; });
  const auto It = FSlotOfFolder.find(AFolderID);
  if (It == FSlotOfFolder.end()) return;
  const std::size_t Slot = It->second;
  FSlotOfFolder.erase(It);
  if (Slot + 1 != FFolders.size()) {
    FFolders[Slot] = std::move(FFolders.back());
    FSlotOfFolder[FFolders[Slot].FolderID] = Slot;
  }
  FFolders.pop_back();
}

void TSearchIndex::RemoveBoard(std::int32_t ABoardID) {
  // The IDs are collected first because RemoveFolder reorders FFolders, which must not happen
  // during the loop over it.
  std::vector<std::int32_t> Folders;
  for (const auto& F : FFolders)
    if (F.BoardID == ABoardID) Folders.push_back(F.FolderID);
  for (const auto ID : Folders) RemoveFolder(ID);
  // Catches items of the board whose folder was not listed under it.
  RemoveItemsIf([ABoardID](const TItem& I) { return I.Kind == TSearchKind::skKnowledge && I.BoardID == ABoardID; });
}

void TSearchIndex::Clear() {
  FItems.clear();
  FSlotOfKey.clear();
  FFolders.clear();
  FSlotOfFolder.clear();
}

bool TSearchIndex::Contains(TSearchKind AKind, std::int32_t AID) const {
  return FSlotOfKey.contains(KeyOf(AKind, AID));
}

std::vector<TSearchHit> TSearchIndex::Query(const TSearchQuery& AQuery, std::size_t AMaxHits) const {
  std::vector<TSearchHit> Hits;
  if (AQuery.IsEmpty() || AMaxHits == 0) return Hits;
  const std::size_t Terms = AQuery.TermCount();

  // Folder names are matched once per query, not once per item.
  std::vector<std::unordered_map<std::int32_t, TSearchScore>> FolderScores(Terms);
  for (std::size_t t = 0; t < Terms; ++t)
    for (const auto& F : FFolders)
      if (auto S = AQuery.TermBest(t, F.Name)) FolderScores[t].emplace(F.FolderID, *S);

  for (const auto& Item : FItems) {
    const auto Rank = AQuery.Combine<TRank>([&](std::size_t t) {
      std::optional<TRank> Best;
      if (auto Own = AQuery.TermBest(t, Item.Text)) Best = TRank{Own->Class, false, Own->Length};
      if (Item.FolderID != 0 && !FolderScores[t].empty()) {
        if (auto It = FolderScores[t].find(Item.FolderID); It != FolderScores[t].end()) {
          const TRank ByFolder{It->second.Class, true, It->second.Length};
          // The folder's name wins only with a strictly better rank. At equal class the item's own
          // text stays ahead, even with length 40 against a folder name of length 4.
          if (!Best || ByFolder < *Best) Best = ByFolder;
        }
      }
      return Best;
    });
    if (!Rank) continue;
    Hits.push_back(
        TSearchHit{Item.Kind, Item.ID, Item.BoardID, Item.FolderID, {Rank->Class, Rank->Length}, Rank->ByFolderName});
  }

  // A lambda, not the function's address, so that the comparison is inlined.
  const auto Before = [](const TSearchHit& A, const TSearchHit& B) { return OrderKey(A) < OrderKey(B); };
  if (Hits.size() > AMaxHits) {
    // Only the best AMaxHits need to be in order, so the rest is left unsorted and cut off.
    std::partial_sort(Hits.begin(), Hits.begin() + static_cast<std::ptrdiff_t>(AMaxHits), Hits.end(), Before);
    Hits.resize(AMaxHits);
  } else {
    std::sort(Hits.begin(), Hits.end(), Before);
  }
  return Hits;
}
