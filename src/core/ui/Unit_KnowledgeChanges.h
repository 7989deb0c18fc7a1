#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The stored lists of the system record that the agent edits as a whole.
enum class TListKind { lkPublicPhrases, lkPublicImages, lkPublicAttachments, lkQuickPhrases };

// What changed in the knowledge, told after the database took the change
// and the in-memory lists hold it. Whoever shows or indexes the knowledge
// listens here instead of being updated by the code that made the change;
// changes made elsewhere (another program writing the same knowledge)
// arrive the same way. Every call is a notice only: a listener reads the
// lists for the current state.
class TKnowledgeChanges {
 public:
  virtual ~TKnowledgeChanges() = default;

  // Added, changed or moved to another folder (maybe on another board).
  virtual void ItemPut(std::int32_t /*AKnowledgeID*/) {}
  virtual void ItemRemoved(std::int32_t /*AKnowledgeID*/) {}
  // Added, renamed or moved to another board, with all of its items.
  virtual void FolderPut(std::int32_t /*AFolderID*/) {}
  // Gone with its items.
  virtual void FolderRemoved(std::int32_t /*AFolderID*/) {}
  // Added or renamed, with its folders and items.
  virtual void BoardPut(std::int32_t /*ABoardID*/) {}
  virtual void BoardRemoved(std::int32_t /*ABoardID*/) {}
  // The picture file was renamed; every reply and list line that showed it
  // shows the new path now.
  virtual void PictureRenamed(const std::string& /*AOldPath*/, const std::string& /*ANewPath*/) {}
  virtual void ListSaved(TListKind /*AKind*/) {}
  // The stored order of a board's folders and items, or of the boards
  // (ABoardID 0).
  virtual void OrderChanged(std::int32_t /*ABoardID*/) {}
};

// Hands every change to each listener in the order they started listening.
// A listener that stops listening while a change is being told misses only
// what comes after.
class TKnowledgeAnnouncer final : public TKnowledgeChanges {
 public:
  void Listen(TKnowledgeChanges* AListener);
  void StopListening(TKnowledgeChanges* AListener);

  void ItemPut(std::int32_t AKnowledgeID) override;
  void ItemRemoved(std::int32_t AKnowledgeID) override;
  void FolderPut(std::int32_t AFolderID) override;
  void FolderRemoved(std::int32_t AFolderID) override;
  void BoardPut(std::int32_t ABoardID) override;
  void BoardRemoved(std::int32_t ABoardID) override;
  void PictureRenamed(const std::string& AOldPath, const std::string& ANewPath) override;
  void ListSaved(TListKind AKind) override;
  void OrderChanged(std::int32_t ABoardID) override;

 private:
  template <typename F>
  void Tell(F ACall);

  std::vector<TKnowledgeChanges*> FListeners;
  int FDepth = 0;
};
