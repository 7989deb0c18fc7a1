/*
 * Looks for an open dialog at the panel's own window first, then through its components, where a
 * form counts by itself and a frame only with a dialog box below it.
 */
#include "core/detection/Unit_AssistantPanel.h"

#include "core/util/xWnd.h"

bool HasOpenDialog(const TAssistantPanel& APanel) {
  if (TxWnd::IsExist32770(APanel.Handle())) return true;
  for (const auto& Component : APanel.OwnedComponents()) {
    if (Component.Kind == TAssistantPanel::TComponentKind::ckForm) return true;
    if (Component.Kind == TAssistantPanel::TComponentKind::ckFrame && TxWnd::IsExist32770(Component.Handle))
      return true;
  }
  return false;
}
