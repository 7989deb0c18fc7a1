#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/search/Unit_SearchMatcher.h"

// What an entry of the search stands for.
enum class TSearchKind : std::uint8_t {
  skKnowledge,     // an item of a board's tree
  skPublicPhrase,  // a line of the public phrase list
  skQuickPhrase,   // a line of the quick phrase list
};

// One searchable entry as the caller knows it. Of file paths only the file
// names are searched (a folder such as "images" would match them all).
struct TSearchEntry {
  std::int32_t ID = 0;
  TSearchKind Kind = TSearchKind::skKnowledge;
  std::int32_t BoardID = 0;
  std::int32_t FolderID = 0;  // 0: in no folder
  std::string Phrase;
  std::string PictureFile;
  // An item's attachment list: paths one per line (CR LF, CR or LF).
  std::string AttachmentFiles;
};

struct TSearchHit {
  TSearchKind Kind = TSearchKind::skKnowledge;
  std::int32_t ID = 0;
  std::int32_t BoardID = 0;
  std::int32_t FolderID = 0;
  TSearchScore Score;
  // Found only through the name of its folder (ranks after own texts of the same class).
  bool ByFolderName = false;
};

// Hits are ordered by class, then own text before folder name, then the
// shorter matched text, then kind, board, folder and identifier.
bool SearchHitBefore(const TSearchHit& A, const TSearchHit& B);

// Every searchable entry prepared for matching; each edit changes only the
// entry (or folder) concerned.
class TSearchIndex {
 public:
  // Adds an entry, or replaces the one of the same kind and identifier.
  void Put(const TSearchEntry& AEntry);
  bool Remove(TSearchKind AKind, std::int32_t AID);
  // Every entry of a kind at once (a phrase list saved as a whole).
  void ReplaceKind(TSearchKind AKind, const std::vector<TSearchEntry>& AEntries);

  // A folder's name; its items match by it too. A folder moved to another
  // board takes its items along.
  void PutFolder(std::int32_t AFolderID, std::int32_t ABoardID, std::string_view AName);
  // Removes the folder and its items.
  void RemoveFolder(std::int32_t AFolderID);
  // Removes a board's folders and items.
  void RemoveBoard(std::int32_t ABoardID);

  void Clear();
  std::size_t Count() const { return FItems.size(); }
  std::size_t FolderCount() const { return FFolders.size(); }
  bool Contains(TSearchKind AKind, std::int32_t AID) const;

  // Entries matching every term of the query, best first, at most AMaxHits.
  std::vector<TSearchHit> Query(const TSearchQuery& AQuery,
                                std::size_t AMaxHits = std::numeric_limits<std::size_t>::max()) const;
  std::vector<TSearchHit> Query(std::string_view AText,
                                std::size_t AMaxHits = std::numeric_limits<std::size_t>::max()) const {
    return Query(TSearchQuery(AText), AMaxHits);
  }

 private:
  struct TItem {
    TSearchKind Kind;
    std::int32_t ID;
    std::int32_t BoardID;
    std::int32_t FolderID;
    TSearchText Text;
  };
  struct TFolder {
    std::int32_t FolderID;
    std::int32_t BoardID;
    TSearchText Name;
  };

  static std::uint64_t KeyOf(TSearchKind AKind, std::int32_t AID) {
    return (std::uint64_t{static_cast<std::uint8_t>(AKind)} << 32) | static_cast<std::uint32_t>(AID);
  }
  void RemoveSlot(std::size_t ASlot);
  template <class TPred>
  void RemoveItemsIf(TPred APred);

  std::vector<TItem> FItems;
  std::unordered_map<std::uint64_t, std::size_t> FSlotOfKey;
  std::vector<TFolder> FFolders;
  std::unordered_map<std::int32_t, std::size_t> FSlotOfFolder;
};
