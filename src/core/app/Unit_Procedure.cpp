#include "app/Unit_Procedure.h"

#include "platform/zPlatform.h"
#include "platform/zUserDialogs.h"

int TProcedure::MsgBox(TWnd AHandle, const std::string& AText, const std::string& ACaption,
                       std::uint32_t AIconFlag) {
  // One-line list entries store their breaks as these six characters.
  static constexpr std::string_view Marker = "#13#10";
  std::string Text;
  Text.reserve(AText.size());
  for (std::size_t I = 0; I < AText.size();) {
    if (AText.compare(I, Marker.size(), Marker) == 0) {
      Text += "\r\n";
      I += Marker.size();
    } else {
      Text += AText[I++];
    }
  }
  return TPlatform::Dialogs().MessageBox(AHandle, Text, ACaption, AIconFlag);
}

int TProcedure::MsgBox(const std::string& AText, const std::string& ACaption, std::uint32_t AIconFlag) {
  return TPlatform::Dialogs().MessageBox(0, AText, ACaption, AIconFlag);
}
