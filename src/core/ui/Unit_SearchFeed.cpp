/*
 * Feeds the search index from folders, items and the two phrase list texts. Items become entries
 * carrying their folder's board; phrases become entries whose ID is a line number.
 * PhraseOfPhraseListLine turns such an ID back into its phrase, which works only against the text
 * the entries were made from.
 */
#include "core/ui/Unit_SearchFeed.h"

#include <unordered_map>

#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/util/xStr.h"

TSearchEntry SearchEntryOf(const TKnowledge& AKnowledge, std::int32_t ABoardID) {
  TSearchEntry E;
  E.ID = AKnowledge.KnowledgeID;
  E.Kind = TSearchKind::skKnowledge;
  E.BoardID = ABoardID;
  E.FolderID = AKnowledge.FolderID;
  E.Phrase = AKnowledge.Phrase;
  E.PictureFile = AKnowledge.ImageFilePath;
  E.AttachmentFiles = AKnowledge.AttachmentFilePath;
  return E;
}

std::vector<TSearchEntry> SearchEntriesOfPhraseList(TSearchKind AKind, std::string_view APhraseListText) {
  std::vector<TSearchEntry> Entries;
  const auto Lines = TxStr::SplitLines(APhraseListText);
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    // Blank lines give no entry but still count: "a", "", "b" yields the IDs 0 and 2.
    // PhraseOfPhraseListLine splits the text the same way, so both must change together.
    if (TxStr::Trim(Lines[i]).empty()) continue;
    TSearchEntry E;
    E.ID = static_cast<std::int32_t>(i);
    E.Kind = AKind;
    E.Phrase = TxStr::ExpandLineBreakMarks(Lines[i]);
    Entries.push_back(std::move(E));
  }
  return Entries;
}

std::string PhraseOfPhraseListLine(std::string_view APhraseListText, std::int32_t ALine) {
  const auto Lines = TxStr::SplitLines(APhraseListText);
  // The text may have become shorter since the ID was given out. The sign is tested before the
  // cast to an unsigned type.
  if (ALine < 0 || static_cast<std::size_t>(ALine) >= Lines.size()) return {};
  return TxStr::ExpandLineBreakMarks(Lines[static_cast<std::size_t>(ALine)]);
}

void FillSearchIndex(TSearchIndex& AIndex, const TFolderList& AFolders, const TKnowledgeList& AItems,
                     std::string_view APublicPhrasesText, std::string_view AQuickPhrasesText) {
  AIndex.Clear();
  // An item knows its folder but gets its board from here, so the folders are gone through before
  // the items.
  std::unordered_map<std::int32_t, std::int32_t> BoardOfFolder;
  for (const auto& F : AFolders.Items()) {
    AIndex.PutFolder(F->FolderID, F->BoardID, F->FolderName);
    BoardOfFolder.emplace(F->FolderID, F->BoardID);
  }
  for (const auto& K : AItems.Items()) {
    const auto It = BoardOfFolder.find(K->FolderID);
    // An item without its folder is shown nowhere, so it is not found either.
    if (It == BoardOfFolder.end()) continue;
    AIndex.Put(SearchEntryOf(*K, It->second));
  }
  // Each list replaces the entries of its own kind, so equal line numbers in the two lists stay
  // apart by their kind.
  AIndex.ReplaceKind(TSearchKind::skPublicPhrase,
                     SearchEntriesOfPhraseList(TSearchKind::skPublicPhrase, APublicPhrasesText));
  AIndex.ReplaceKind(TSearchKind::skQuickPhrase,
                     SearchEntriesOfPhraseList(TSearchKind::skQuickPhrase, AQuickPhrasesText));
}
