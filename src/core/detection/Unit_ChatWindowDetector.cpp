#include "core/detection/Unit_ChatWindowDetector.h"

#include "core/detection/Unit_AssistantPanel.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "core/util/xMath.h"

namespace {

// Switches the detection timer off for its lifetime, so that a tick never
// runs inside another while docking lets messages through.
class TTimerPause {
 public:
  explicit TTimerPause(TDetectionHost& AHost) : FHost(AHost) { FHost.SetDetectTimerEnabled(false); }
  ~TTimerPause() { FHost.SetDetectTimerEnabled(true); }
  TTimerPause(const TTimerPause&) = delete;
  TTimerPause& operator=(const TTimerPause&) = delete;

 private:
  TDetectionHost& FHost;
};

}  // namespace

void TChatWindowDetector::Tick() {
  if (FPanel == nullptr || HasOpenDialog(*FPanel)) return;

  TWindowSystem& Ws = TPlatform::Windows();
  const TWnd W = Ws.GetForegroundWindow();
  TForegroundWindowParams S;
  S.Init_By(W);

  // What the next decision reads: the front window with its owner and root,
  // and the docked chat window.
  Ws.WatchWindows({W, S.ParentWnd, S.RootWnd, ChatWindowParams.CurrentWnd});

  if (W == FPanel->Handle() && FPanel->Visible()) {
    HandlePanelInFront();
    return;
  }

  const bool NothingChanged = W == ChatWindowParams.CurrentWnd && W != 0 && Ws.IsWindow(W) && FPanel->Visible() &&
                              TxMath::SameRect(S.CurrentRect, ChatWindowParams.CurrentRect) &&
                              S.IsIcon == ChatWindowParams.IsIcon;
  if (NothingChanged) return;

  MatchAndDock(S);
}

int TChatWindowDetector::TickIntervalMs() { return TPlatform::Windows().ReportsChanges() ? SafetyTickMs : PollMs; }

void TChatWindowDetector::HandlePanelInFront() {
  if (FPanel->IsManualShown()) return;
  if (CurrentChatAssistant == nullptr) {
    ChatWindowParams.Clear();
    FPanel->Hide();
    return;
  }
  // The agent works in the docked panel: keep it while its chat window lasts.
  TWindowSystem& Ws = TPlatform::Windows();
  const TWnd Chat = ChatWindowParams.CurrentWnd;
  if (!Ws.IsWindow(Chat) || !Ws.IsWindowVisible(Chat) || Ws.IsIconic(Chat)) Undock();
}

void TChatWindowDetector::MatchAndDock(const TForegroundWindowParams& ASnapshot) {
  TTimerPause Pause(FHost);
  if (TChatAssistant* Matched = FAssistants.GetMatchedAssistant(ASnapshot)) {
    CurrentChatAssistant = Matched;
    ChatWindowParams = ASnapshot;
    FPanel->ShowToChatWindowSide();
    FHost.SetCurrentHelperLabel(Matched->ClassName());
  } else if (!FPanel->IsManualShown() && CurrentChatAssistant != nullptr) {
    Undock();
  }
}

void TChatWindowDetector::Undock() {
  CurrentChatAssistant = nullptr;
  ChatWindowParams.Clear();
  FPanel->Hide();
}
