#pragma once
#include <string>
#include <string_view>
#include <vector>

// The quick-phrase bar: labels in at most two rows, widths counted in GBK
// columns, and "[更多]" after the last label that fits.
class TQuickPhraseBar {
 public:
  static constexpr int LabelHeight = 18;
  static constexpr int MoreDesignLeft = 212;
  static constexpr int MoreDesignTop = 4;
  static constexpr int CaptionColumns = 10;
  static constexpr int MenuColumns = 40;

  struct TLabel {
    std::string Caption;
    std::string Hint;  // the whole phrase with its line breaks (CR LF)
    int Left = 0;
    int Top = 0;
    int Width = 0;
    bool operator==(const TLabel&) const = default;
  };
  struct TLayout {
    std::vector<TLabel> Labels;
    int MoreLeft = MoreDesignLeft;
    int MoreTop = MoreDesignTop;
  };

  // A phrase's caption: whole up to 10 columns, else 6 columns and "..".
  static std::string Caption(std::string_view AFullText);
  // AColumnWidth: pixels of one column ("A" in the label font);
  // AMoreWidth: pixels of "[更多]".
  static TLayout Layout(std::string_view AQuickPhrasesText, int AFrameWidth, int AColumnWidth, int AMoreWidth);

  struct TMenuEntry {
    bool IsSeparator = false;
    std::string Caption;
    std::string RawLine;  // as stored, "#13#10" and all
    bool operator==(const TMenuEntry&) const = default;
  };
  // The "[更多]" menu's phrase items and separators, in order.
  static std::vector<TMenuEntry> MenuEntries(std::string_view AQuickPhrasesText);
  // What a menu item sends: the stored line with its line breaks back.
  static std::string MenuSendText(std::string_view ARawLine);

  // Where a menu below a control opens: at its left edge, or at its right
  // edge when the screen leaves less than 50 pixels beside it.
  static int PopupX(int AScreenWidth, int AControlLeft, int AControlWidth);
};
