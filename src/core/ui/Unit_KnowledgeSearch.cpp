/*
 * Keeps a search index in step with the in-memory folders, items and the two phrase texts, and
 * turns its hits into rows and sends. Fill builds the index; later change notifications touch only
 * the entries concerned and end in Changed, so the shown list can refresh. Hits carry little more
 * than IDs: Query reads names, texts and icons from the live lists. A phrase's ID is its
 * zero-based line number in the stored text, so it holds only while the index was built from that
 * same text, which SyncPhraseLists restores after an edit.
 */
#include "core/ui/Unit_KnowledgeSearch.h"

#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_SearchFeed.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace {

// Returns a reference, so the fallback must be static to outlive the call. Every kind but
// skQuickPhrase yields the public text; callers deal with skKnowledge before they get here.
const std::string& PhraseListText(TSearchKind AKind) {
  static const std::string Empty;
  if (Sys == nullptr) return Empty;
  return AKind == TSearchKind::skQuickPhrase ? Sys->QuickPhrasesText : Sys->PublicPhrasesText;
}

}  // namespace

void TKnowledgeSearch::Fill() {
  // These copies are the baseline SyncPhraseLists compares against, so the index is filled from
  // them and not from Sys again.
  FPublicPhrasesText = Sys != nullptr ? Sys->PublicPhrasesText : std::string();
  FQuickPhrasesText = Sys != nullptr ? Sys->QuickPhrasesText : std::string();
  if (FolderList == nullptr || KnowledgeList == nullptr) {
    FIndex.Clear();
  } else {
    FillSearchIndex(FIndex, *FolderList, *KnowledgeList, FPublicPhrasesText, FQuickPhrasesText);
  }
  Changed();
}

// Does not call Changed: PutItem still has the item to put and notifies once, when both are in
// place.
void TKnowledgeSearch::PutFolderOnly(std::int32_t AFolderID) {
  if (const TFolder* Folder = FolderList != nullptr ? FolderList->Find_ByFolderID(AFolderID) : nullptr)
    FIndex.PutFolder(Folder->FolderID, Folder->BoardID, Folder->FolderName);
}

void TKnowledgeSearch::PutItem(std::int32_t AKnowledgeID) {
  const TKnowledge* Item = KnowledgeList != nullptr ? KnowledgeList->Find_ByKnowledgeID(AKnowledgeID) : nullptr;
  // The folder is looked up through the item, so one null test below covers a missing item, a
  // missing folder and a missing list.
  const TFolder* Folder =
      Item != nullptr && FolderList != nullptr ? FolderList->Find_ByFolderID(Item->FolderID) : nullptr;
  if (Folder == nullptr) {
    // An item without its folder is shown nowhere, so it is not found either.
    FIndex.Remove(TSearchKind::skKnowledge, AKnowledgeID);
  } else {
    // The folder goes first, so its current name and board are in the index when the item that
    // refers to it arrives.
    PutFolderOnly(Folder->FolderID);
    FIndex.Put(SearchEntryOf(*Item, Folder->BoardID));
  }
  Changed();
}

void TKnowledgeSearch::RemoveItem(std::int32_t AKnowledgeID) {
  FIndex.Remove(TSearchKind::skKnowledge, AKnowledgeID);
  Changed();
}

void TKnowledgeSearch::PutFolder(std::int32_t AFolderID) {
  const TFolder* Folder = FolderList != nullptr ? FolderList->Find_ByFolderID(AFolderID) : nullptr;
  if (Folder == nullptr) {
    FIndex.RemoveFolder(AFolderID);
  } else {
    FIndex.PutFolder(Folder->FolderID, Folder->BoardID, Folder->FolderName);
    // Each entry is built with its folder's board ID, so a folder that changed boards needs all of
    // its items put again, not just its own name.
    if (KnowledgeList != nullptr)
      for (const auto& Item : KnowledgeList->Items())
        if (Item->FolderID == AFolderID) FIndex.Put(SearchEntryOf(*Item, Folder->BoardID));
  }
  Changed();
}

void TKnowledgeSearch::RemoveFolder(std::int32_t AFolderID) {
  FIndex.RemoveFolder(AFolderID);
  Changed();
}

void TKnowledgeSearch::RemoveBoard(std::int32_t ABoardID) {
  FIndex.RemoveBoard(ABoardID);
  Changed();
}

void TKnowledgeSearch::PutItemsWithPicture(const std::string& APicturePath) {
  // An empty path must stop here: it would equal the ImageFilePath of every item that has no
  // picture.
  if (KnowledgeList == nullptr || FolderList == nullptr || APicturePath.empty()) return;
  for (const auto& Item : KnowledgeList->Items()) {
    if (Item->ImageFilePath != APicturePath) continue;
    if (const TFolder* Folder = FolderList->Find_ByFolderID(Item->FolderID))
      FIndex.Put(SearchEntryOf(*Item, Folder->BoardID));
  }
  Changed();
}

// Goes through PutFolder, so OnChanged runs once per folder of the board, not once for the whole
// board.
void TKnowledgeSearch::BoardPut(std::int32_t ABoardID) {
  if (FolderList == nullptr) return;
  for (const TFolder* Folder : FolderList->PickFolderList_ByBoardID(ABoardID)) PutFolder(Folder->FolderID);
}

// Items are matched by the new path, so the list must already hold it when this is called.
void TKnowledgeSearch::PictureRenamed(const std::string& /*AOldPath*/, const std::string& ANewPath) {
  PutItemsWithPicture(ANewPath);
}

void TKnowledgeSearch::ListSaved(TListKind AKind) {
  if (AKind == TListKind::lkPublicPhrases || AKind == TListKind::lkQuickPhrases) SyncPhraseLists();
}

bool TKnowledgeSearch::SyncPhraseLists() {
  bool Any = false;
  for (const TSearchKind Kind : {TSearchKind::skPublicPhrase, TSearchKind::skQuickPhrase}) {
    std::string& Seen = Kind == TSearchKind::skQuickPhrase ? FQuickPhrasesText : FPublicPhrasesText;
    const std::string& Now = PhraseListText(Kind);
    if (Seen == Now) continue;
    // Seen refers to the member itself, so this moves the baseline forward and a second call finds
    // nothing to do.
    Seen = Now;
    FIndex.ReplaceKind(Kind, SearchEntriesOfPhraseList(Kind, Seen));
    Any = true;
  }
  if (Any) Changed();
  return Any;
}

// Rows keep the order of the hits. MaxHits limits the hits, and those whose item is gone or whose
// phrase is blank are skipped afterwards, so fewer rows may come back.
std::vector<TSearchRow> TKnowledgeSearch::Query(std::string_view AText, TFileExistsFn AFileExists) const {
  std::vector<TSearchRow> Rows;
  if (TxStr::Trim(std::string(AText)).empty()) return Rows;
  for (const TSearchHit& Hit : FIndex.Query(AText, MaxHits)) {
    TSearchRow Row;
    Row.Kind = Hit.Kind;
    Row.ID = Hit.ID;
    if (Hit.Kind == TSearchKind::skKnowledge) {
      const TKnowledge* Item = KnowledgeList != nullptr ? KnowledgeList->Find_ByKnowledgeID(Hit.ID) : nullptr;
      if (Item == nullptr) continue;
      const TNodeDisplay Display = KnowledgeNodeDisplay(Item, Hit.ID, AFileExists);
      Row.Text = Display.Text;
      Row.ImageIndex = Display.ImageIndex;
      Row.IconFilePath = Display.IconFilePath;
      Row.IsAttachment = Item->ContentTypeT() == TKnowledgeContentType::ctAttachment;
      const TBoard* Board = BoardList != nullptr ? BoardList->Find_ByBoardID(Hit.BoardID) : nullptr;
      const TFolder* Folder = FolderList != nullptr ? FolderList->Find_ByFolderID(Hit.FolderID) : nullptr;
      // A team board's reply says so: the agent cannot change it.
      Row.Location = std::string(TTeamKeys::IsTeam(Hit.BoardID) ? SearchLocationTeamMark : "") +
                     (Board != nullptr ? Board->BoardName : std::string()) + "/" +
                     (Folder != nullptr ? Folder->FolderName : std::string());
    } else {
      const std::string Phrase = PhraseOfPhraseListLine(PhraseListText(Hit.Kind), Hit.ID);
      if (TxStr::Trim(Phrase).empty()) continue;
      Row.Text = PhraseNodeText(Phrase, "");
      Row.ImageIndex = KnowledgeImage::Phrase;
      Row.Location = Hit.Kind == TSearchKind::skQuickPhrase ? SearchLocationQuickPhrases : SearchLocationPublicPhrases;
    }
    Rows.push_back(std::move(Row));
  }
  return Rows;
}

// ARefusal is cleared first, so a false with an empty ARefusal means there is no hint to show, as
// for a line number outside the list.
bool TKnowledgeSearch::Send(TSearchKind AKind, std::int32_t AID, TSearchSendHow AHow, std::string& ARefusal) const {
  ARefusal.clear();
  if (AKind == TSearchKind::skKnowledge) return TKnowledgeSend::SendItem(AID, AHow, ARefusal);
  // The phrase lists' lines go as their menus and the quick bar send them.
  const auto Lines = TxStr::SplitLines(PhraseListText(AKind));
  if (AID < 0 || static_cast<std::size_t>(AID) >= Lines.size()) return false;
  // A phrase line knows two ways only: shSend stays, anything else becomes shPaste.
  return TKnowledgeSend::SendListLine(
      AKind == TSearchKind::skQuickPhrase ? TListKind::lkQuickPhrases : TListKind::lkPublicPhrases,
      std::string(Lines[static_cast<std::size_t>(AID)]), AHow == TSendHow::shSend ? AHow : TSendHow::shPaste, ARefusal);
}

// The empty optional is tested before it is dereferenced; any result other than srTaken gives an
// empty notice.
std::string SearchShortcutNotice(const std::string& AShortcutText, std::optional<TShortcutRegistration> AResult) {
  if (!AResult) return "全局快捷键 " + AShortcutText + " 无法识别，搜索框仍可用 Ctrl+F 打开。";
  if (*AResult == TShortcutRegistration::srTaken)
    return "全局快捷键 " + AShortcutText + " 已被其他程序占用，搜索框仍可用 Ctrl+F 打开。";
  return {};
}
