/*
 * Turns a change set into listener calls, scanning the whole set once per table name so that the
 * order of rows in it does not matter. Puts are told first, following PutOrder, then removals,
 * following it backwards; rows of one table keep the set's own order.
 */
#include "core/team/Unit_TeamAnnounce.h"

#include "core/util/xStr.h"

namespace {
// Boards first: a folder is told after the board it lies on.
constexpr const char* PutOrder[] = {"T_BOARD", "T_FOLDER", "T_KNOWLEDGE", "T_SYS"};
}  // namespace

void AnnounceTeamChanges(const TTeamChangeSet& AChanges, TKnowledgeChanges& AListener) {
  for (const char* Table : PutOrder) {
    // A set holding folder 7 and then board 3 gives BoardPut(3), OrderChanged(3), FolderPut(7).
    for (const TTeamRow& Row : AChanges.Put) {
      if (!TxStr::SameText(Row.Table, Table)) continue;
      if (TxStr::SameText(Table, "T_BOARD")) {
        AListener.BoardPut(Row.Key);
        AListener.OrderChanged(Row.Key);
      } else if (TxStr::SameText(Table, "T_FOLDER")) {
        AListener.FolderPut(Row.Key);
      } else if (TxStr::SameText(Table, "T_KNOWLEDGE")) {
        AListener.ItemPut(Row.Key);
      } else {
        // The system row is told under key 0, not its own key, and as a save of all four lists,
        // since the row does not say which of them changed.
        AListener.OrderChanged(0);
        for (const TListKind Kind : {TListKind::lkPublicPhrases, TListKind::lkPublicImages,
                                     TListKind::lkPublicAttachments, TListKind::lkQuickPhrases})
          AListener.ListSaved(Kind);
      }
    }
  }
  // A removed T_SYS row matches no branch below, so it is passed over silently.
  for (auto Table = std::rbegin(PutOrder); Table != std::rend(PutOrder); ++Table) {
    for (const auto& [Name, Key] : AChanges.Removed) {
      if (!TxStr::SameText(Name, *Table)) continue;
      if (TxStr::SameText(Name, "T_BOARD"))
        AListener.BoardRemoved(Key);
      else if (TxStr::SameText(Name, "T_FOLDER"))
        AListener.FolderRemoved(Key);
      else if (TxStr::SameText(Name, "T_KNOWLEDGE"))
        AListener.ItemRemoved(Key);
    }
  }
}
