#pragma once
#include <vector>

#include "core/platform/zGeometry.h"

// What the detection loop needs of the side panel. The GUI implements it;
// tests use a scripted one.
class TAssistantPanel {
 public:
  enum class TComponentKind { ckOther, ckForm, ckFrame };
  struct TOwnedComponent {
    TComponentKind Kind = TComponentKind::ckOther;
    TWnd Handle = 0;
  };

  virtual ~TAssistantPanel() = default;

  virtual TWnd Handle() const = 0;
  virtual bool Visible() const = 0;
  virtual void Hide() = 0;
  // Docks beside the chat window by CurrentChatAssistant's right-side
  // rectangle, clears FIsManualShown and shows the panel.
  virtual void ShowToChatWindowSide() = 0;
  // Every component the panel owns, directly or through owned components,
  // depth-first in the order of ownership.
  virtual std::vector<TOwnedComponent> OwnedComponents() const = 0;

  // True while the panel stands free because the agent or start-up showed it.
  bool IsManualShown() const { return FIsManualShown; }

 protected:
  bool FIsManualShown = false;
};

// The panel is busy with a dialog: a standard dialog box hangs below it or
// below one of its frames, or it owns one of the system's dialog forms.
bool HasOpenDialog(const TAssistantPanel& APanel);
