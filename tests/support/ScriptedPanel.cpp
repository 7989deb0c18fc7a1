/*
 * Plays the side panel by editing its window in the scripted desktop, so code that queries the
 * desktop sees its place and visibility. Docking takes its position from CurrentChatAssistant,
 * which must be set beforehand.
 */
#include "support/ScriptedPanel.h"

#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"

namespace {
constexpr std::int32_t PanelWidth = 260;
constexpr std::int32_t PanelHeight = 600;
}  // namespace

TScriptedPanel::TScriptedPanel(TScriptedDesktop& ADesktop)
    : FDesktop(ADesktop),
      FHandle(ADesktop.AddWindow({.ClassName = "TFormRightAssistant",
                                  .Text = "Quillet",
                                  .Style = 0x16CF0000u,
                                  .NormalRect = {0, 0, PanelWidth, PanelHeight},
                                  .Visible = false})) {}

bool TScriptedPanel::Visible() const { return FDesktop.Window(FHandle).Visible; }

void TScriptedPanel::Hide() {
  FDesktop.Window(FHandle).Visible = false;
  FDesktop.Record("hide");
}

void TScriptedPanel::ShowToChatWindowSide() {
  const TRect Side = CurrentChatAssistant->GetRightSideRect();
  auto& W = FDesktop.Window(FHandle);
  // The width is fixed while the height follows the chat: a side from 900,0 to 1300,800 gives a
  // panel from 900,0 to 1160,800, recorded as "dock 900,0,800".
  W.NormalRect = {Side.Left, Side.Top, Side.Left + PanelWidth, Side.Bottom};
  W.Visible = true;
  FIsManualShown = false;
  FDesktop.Record("dock " + std::to_string(Side.Left) + "," + std::to_string(Side.Top) + "," +
                  std::to_string(Side.Height()));
}

// Unlike docking and hiding, this adds no action.
void TScriptedPanel::ShowFree() {
  FIsManualShown = true;
  FDesktop.Window(FHandle).Visible = true;
}
