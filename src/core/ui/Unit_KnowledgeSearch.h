#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/zGlobalShortcut.h"
#include "core/search/Unit_SearchIndex.h"
#include "core/ui/Unit_KnowledgeChanges.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_KnowledgeTree.h"

// A result row as the panel's list shows it.
struct TSearchRow {
  TSearchKind Kind = TSearchKind::skKnowledge;
  std::int32_t ID = 0;
  // The reply as the tree shows it (the phrase lists' lines the same way).
  std::string Text;
  int ImageIndex = KnowledgeImage::None;
  std::string IconFilePath;
  // Where it lives: "board/folder", or the name of its list.
  std::string Location;
  bool IsAttachment = false;
};

// How a row is sent: Enter and the send button send, Shift+Enter pastes
// without the send key, a double click does what it does in the tree
// (pastes a phrase, sends a file).
using TSearchSendHow = TSendHow;

inline constexpr const char* SearchPlaceholder = "搜索回复（拼音首字母也可以）";
inline constexpr const char* SearchLocationPublicPhrases = "常用短语";
inline constexpr const char* SearchLocationQuickPhrases = "快捷短语";
// Before the board of a team reply.
inline constexpr const char* SearchLocationTeamMark = "团队·";

// The panel's search: owns the index over every board's items and both
// phrase lists, listens to every change of the knowledge (only the entries
// concerned are prepared again), and turns hits into rows and sends. Reads
// the process's entity lists and system record.
class TKnowledgeSearch final : public TKnowledgeChanges {
 public:
  // A sensible screenful and then some: ranking puts the wanted reply early.
  static constexpr std::size_t MaxHits = 200;

  // Everything anew (at start).
  void Fill();

  // An item as the list holds it now; gone from the list (or its folder
  // gone): removed.
  void PutItem(std::int32_t AKnowledgeID);
  void RemoveItem(std::int32_t AKnowledgeID);
  // A folder's name and board and all of its items as the lists hold them
  // (add, rename, move or copy to another board); gone: removed with them.
  void PutFolder(std::int32_t AFolderID);
  void RemoveFolder(std::int32_t AFolderID);
  void RemoveBoard(std::int32_t ABoardID);
  // Every item that shows this picture (a picture rename changes them all).
  void PutItemsWithPicture(const std::string& APicturePath);
  // Takes the phrase lists again when their stored texts changed since the
  // last look; true when they had.
  bool SyncPhraseLists();

  // TKnowledgeChanges
  void ItemPut(std::int32_t AKnowledgeID) override { PutItem(AKnowledgeID); }
  void ItemRemoved(std::int32_t AKnowledgeID) override { RemoveItem(AKnowledgeID); }
  void FolderPut(std::int32_t AFolderID) override { PutFolder(AFolderID); }
  void FolderRemoved(std::int32_t AFolderID) override { RemoveFolder(AFolderID); }
  void BoardPut(std::int32_t ABoardID) override;
  void BoardRemoved(std::int32_t ABoardID) override { RemoveBoard(ABoardID); }
  void PictureRenamed(const std::string& AOldPath, const std::string& ANewPath) override;
  void ListSaved(TListKind AKind) override;

  // Best first, at most MaxHits. An empty or blank text finds nothing.
  std::vector<TSearchRow> Query(std::string_view AText, TFileExistsFn AFileExists) const;

  // Sends the reply behind a row into the docked chat window. False when
  // nothing was sent (no chat window, the entry gone, a file missing or
  // refused: ARefusal then holds the hint to show).
  bool Send(TSearchKind AKind, std::int32_t AID, TSearchSendHow AHow, std::string& ARefusal) const;

  const TSearchIndex& Index() const { return FIndex; }

  // Runs after every change of the index (the list shown refreshes).
  std::function<void()> OnChanged;

 private:
  void Changed() const {
    if (OnChanged) OnChanged();
  }
  void PutFolderOnly(std::int32_t AFolderID);

  TSearchIndex FIndex;
  std::string FPublicPhrasesText;
  std::string FQuickPhrasesText;
};

// What the agent is told when the search's desktop-wide shortcut could not
// be had: AResult is nullopt when the settings' text names no usable
// combination. "" when there is nothing to say (registered, or a desktop
// without such shortcuts).
std::string SearchShortcutNotice(const std::string& AShortcutText, std::optional<TShortcutRegistration> AResult);
