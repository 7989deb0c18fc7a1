#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/Unit_SearchIndex.h"

class TFolderList;
class TKnowledge;
class TKnowledgeList;

// What the search index holds of the knowledge base, taken from the
// entities and the phrase list texts. The panel feeds every edit through
// these so that the index never needs a full rebuild after start.

// An item as the search sees it, in the folder's board.
TSearchEntry SearchEntryOf(const TKnowledge& AKnowledge, std::int32_t ABoardID);

// The phrases of a phrase list text (the public or the quick phrases): one
// entry per non-blank line, its identifier the line's place among all lines
// of the text (from 0), its phrase with real line breaks.
std::vector<TSearchEntry> SearchEntriesOfPhraseList(TSearchKind AKind, std::string_view APhraseListText);
// The phrase a hit of SearchEntriesOfPhraseList stands for; empty when the
// text has no such line.
std::string PhraseOfPhraseListLine(std::string_view APhraseListText, std::int32_t ALine);

// Empties the index and fills it with every folder, every item whose folder
// exists, and both phrase lists.
void FillSearchIndex(TSearchIndex& AIndex, const TFolderList& AFolders, const TKnowledgeList& AItems,
                     std::string_view APublicPhrasesText, std::string_view AQuickPhrasesText);
