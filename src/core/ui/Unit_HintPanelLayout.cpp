/*
 * Works out a notice box by arithmetic alone: HintTextSize proposes a size and time from the text,
 * and HintPanelRect shrinks a wished size to fit and centres it over a control.
 */
#include "core/ui/Unit_HintPanelLayout.h"

#include <algorithm>

#include "core/util/zUtf8.h"

namespace {
std::size_t CharacterCount(std::string_view AText) {
  std::size_t Count = 0;
  for (std::size_t Pos = 0; Pos < AText.size(); ++Count) Utf8Next(AText, Pos);
  return Count;
}
}  // namespace

THintTextSize HintTextSize(const std::string& AText, int ABaseWidth, std::uint32_t AMilliSeconds) {
  THintTextSize Size;
  Size.MilliSeconds = AMilliSeconds;
  if (CharacterCount(AText) > 20) {
    // The steps must stay in ascending order, as a later one overwrites an earlier: a base 650
    // wide sets 400, then 450.
    if (ABaseWidth > 500) Size.Width = 400;
    if (ABaseWidth > 600) Size.Width = 450;
    if (ABaseWidth > 700) Size.Width = 500;
    if (AMilliSeconds == 1500) Size.MilliSeconds = 2000;
  }
  return Size;
}

TRect HintPanelRect(const TRect& ABase, bool AInParent, int AWidth, int AHeight, int AReservedBottom,
                    int AColumnsWidth) {
  int W = ABase.Width();
  int H = ABase.Height();
  if (!AInParent) H -= AReservedBottom;
  if (AInParent && AColumnsWidth > 0) W = std::min(W, AColumnsWidth);
  // Inside a 600 x 400 control with a 40 high strip, a 350 x 70 box keeps its size and gets Left
  // 120 and Top 135.
  const int WW = std::min(AWidth, W - 40);
  const int HH = std::min(AHeight, H - 20);
  TRect R;
  if (AInParent) {
    R.Left = (W - WW) / 2 + ABase.Left - 5;
    R.Top = (H - HH) / 2 + ABase.Top;
  } else {
    R.Left = (W - WW) / 2 - 5;
    R.Top = (H - HH) / 2 - 10;
  }
  R.Right = R.Left + WW;
  R.Bottom = R.Top + HH;
  return R;
}

std::string HintPanelIconResource(int AIconFlag) {
  switch (AIconFlag) {
    case 16: return "HintPanel_Stop_BMP";
    case 48: return "HintPanel_Warning_BMP";
    case 64: return "HintPanel_Information_BMP";
    case 900: return "HintPanel_Waiting_BMP";
    default: return "";
  }
}
