/*
 * Passes each change notice on to the registered listeners. The notice methods only wrap their
 * arguments in a call, which Tell makes on every listener still in FListeners. FDepth counts the
 * Tells now running, so that StopListening knows whether the list may shrink. The list holds plain
 * pointers, so a listener must stop listening before it is destroyed.
 */
#include "core/ui/Unit_KnowledgeChanges.h"

#include <algorithm>

// Null and a listener already in the list are ignored, so nobody is told twice. One added during a
// Tell goes to the end, where the running loop still reaches it.
void TKnowledgeAnnouncer::Listen(TKnowledgeChanges* AListener) {
  if (AListener != nullptr && std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
    FListeners.push_back(AListener);
}

void TKnowledgeAnnouncer::StopListening(TKnowledgeChanges* AListener) {
  // Blanked first, not erased: erasing during a Tell would move later listeners down and make the
  // loop skip one.
  std::replace(FListeners.begin(), FListeners.end(), AListener, static_cast<TKnowledgeChanges*>(nullptr));
  if (FDepth == 0) std::erase(FListeners, nullptr);
}

template <typename F>
void TKnowledgeAnnouncer::Tell(F ACall) {
  // By index, and the gaps closed only by the outermost call: a listener may
  // start or stop listening, or announce a change of its own, while told.
  ++FDepth;
  for (std::size_t I = 0; I < FListeners.size(); ++I)
    if (TKnowledgeChanges* Listener = FListeners[I]) ACall(*Listener);
  if (--FDepth == 0) std::erase(FListeners, nullptr);
}

void TKnowledgeAnnouncer::ItemPut(std::int32_t AKnowledgeID) {
  Tell([&](TKnowledgeChanges& L) { L.ItemPut(AKnowledgeID); });
}
void TKnowledgeAnnouncer::ItemRemoved(std::int32_t AKnowledgeID) {
  Tell([&](TKnowledgeChanges& L) { L.ItemRemoved(AKnowledgeID); });
}
void TKnowledgeAnnouncer::FolderPut(std::int32_t AFolderID) {
  Tell([&](TKnowledgeChanges& L) { L.FolderPut(AFolderID); });
}
void TKnowledgeAnnouncer::FolderRemoved(std::int32_t AFolderID) {
  Tell([&](TKnowledgeChanges& L) { L.FolderRemoved(AFolderID); });
}
void TKnowledgeAnnouncer::BoardPut(std::int32_t ABoardID) {
  Tell([&](TKnowledgeChanges& L) { L.BoardPut(ABoardID); });
}
void TKnowledgeAnnouncer::BoardRemoved(std::int32_t ABoardID) {
  Tell([&](TKnowledgeChanges& L) { L.BoardRemoved(ABoardID); });
}
void TKnowledgeAnnouncer::PictureRenamed(const std::string& AOldPath, const std::string& ANewPath) {
  Tell([&](TKnowledgeChanges& L) { L.PictureRenamed(AOldPath, ANewPath); });
}
void TKnowledgeAnnouncer::ListSaved(TListKind AKind) {
  Tell([&](TKnowledgeChanges& L) { L.ListSaved(AKind); });
}
void TKnowledgeAnnouncer::OrderChanged(std::int32_t ABoardID) {
  Tell([&](TKnowledgeChanges& L) { L.OrderChanged(ABoardID); });
}
