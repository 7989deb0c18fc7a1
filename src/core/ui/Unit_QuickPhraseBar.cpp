/*
 * Turns the stored quick phrases into label positions for the bar and entries for its menu. Both
 * start from TListTexts::CleanPhraseLines, so they see the same lines in the same order. The bar
 * drops group breaks and stops when its second row is full, while the menu keeps the breaks as
 * separators and lists every phrase.
 */
#include "core/ui/Unit_QuickPhraseBar.h"

#include "core/ui/Unit_ListTexts.h"
#include "core/util/xStr.h"

namespace {

std::string WithoutLineBreaks(std::string_view AText) {
  std::string Out;
  for (char C : AText)
    if (C != '\r' && C != '\n') Out += C;
  return Out;
}

}  // namespace

std::string TQuickPhraseBar::Caption(std::string_view AFullText) {
  const std::string OneLine = WithoutLineBreaks(AFullText);
  if (TxStr::AnsiLength(OneLine) <= CaptionColumns) return OneLine;
  return TxStr::AnsiCopyLeft_AddMore(OneLine, CaptionColumns - 2, "..");
}

TQuickPhraseBar::TLayout TQuickPhraseBar::Layout(std::string_view AQuickPhrasesText, int AFrameWidth, int AColumnWidth,
                                                 int AMoreWidth) {
  TLayout Result;
  // The row being filled: 1 until the first label that does not fit, then 2 to the end.
  int Row = 1;
  for (const std::string& Line : TListTexts::CleanPhraseLines(AQuickPhrasesText)) {
    const std::string Full = TxStr::Trim(TxStr::ExpandLineBreakMarks(Line));
    if (Full.empty()) continue;
    TLabel Label;
    Label.Caption = Caption(Full);
    Label.Hint = Full;
    // Four columns of 7 pixels give 4 * 7 + 4 = 32.
    Label.Width = AColumnWidth * TxStr::AnsiLength(Label.Caption) + 4;
    if (Result.Labels.empty()) {
      Label.Left = 4;
      Label.Top = (Row - 1) * (LabelHeight + 2) + 1;
    } else {
      const TLabel& Previous = Result.Labels.back();
      Label.Left = Previous.Left + Previous.Width + 2;
      Label.Top = Previous.Top;
    }
    const int Right = Label.Left + Label.Width;
    if (Row == 2) {
      // The second row keeps room for the "[更多]" label and 4 pixels. The first phrase that does
      // not fit ends the layout; shorter ones after it are not tried, which keeps the phrases in
      // order.
      if (AFrameWidth < Right + AMoreWidth + 4) break;
    } else if (AFrameWidth < Right) {
      Label.Left = 4;
      // Row is still 1 here, so the top is 1 * (18 + 2) + 1 = 21; it must be raised after this
      // line.
      Label.Top = Row * (LabelHeight + 2) + 1;
      Row = 2;
    }
    Result.Labels.push_back(std::move(Label));
  }
  // Without labels the design position stays.
  if (!Result.Labels.empty()) {
    const TLabel& Last = Result.Labels.back();
    Result.MoreLeft = Last.Left + Last.Width + 2;
    Result.MoreTop = Last.Top;
  }
  return Result;
}

std::vector<TQuickPhraseBar::TMenuEntry> TQuickPhraseBar::MenuEntries(std::string_view AQuickPhrasesText) {
  std::vector<TMenuEntry> Entries;
  for (const std::string& Line : TListTexts::CleanPhraseLines(AQuickPhrasesText)) {
    if (TxStr::Trim(Line).empty()) {
      Entries.push_back({true, "", ""});
      continue;
    }
    const std::string OneLine = TListTexts::PhraseDisplayText(TxStr::ExpandLineBreakMarks(Line));
    // The caption is cut for display, so the uncut stored line travels along for MenuSendText.
    Entries.push_back({false, TxStr::AnsiCopyLeft_AddMore(OneLine, MenuColumns, "..."), Line});
  }
  return Entries;
}

std::string TQuickPhraseBar::MenuSendText(std::string_view ARawLine) { return TxStr::ExpandLineBreakMarks(ARawLine); }

int TQuickPhraseBar::PopupX(int AScreenWidth, int AControlLeft, int AControlWidth) {
  // With a screen of 1000, a control at 900 and a width of 60, 1010 exceeds 1000 and the menu
  // opens at 960.
  return AScreenWidth < AControlLeft + AControlWidth + 50 ? AControlLeft + AControlWidth : AControlLeft;
}
