#pragma once
#include <QString>
#include <cstdint>
#include <string>

class QWidget;
class THintPanel;

// The procedures of the program that need its windows: notices over a
// control and the picture chooser.
class TProcedure_UI {
 public:
  static THintPanel* ShowHintText(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                                  std::uint32_t AMillSeconds);
  static THintPanel* ShowHintText_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                                       std::uint32_t AMillSeconds);
  static THintPanel* ShowWaitingText(QWidget* ABaseControl, const QString& AText, int AIconFlag);
  static THintPanel* ShowWaitingText_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag);
  static void CloseWaitingPanel(QWidget* ABaseControl);
  static void ShowMessageText(QWidget* ABaseControl, const QString& AText, int AIconFlag, std::uint32_t ASleep);

  // The picture chooser: the chosen picture's path inside the images folder
  // (copied there when it was elsewhere), or "" when cancelled or the copy
  // failed. The folder chosen from is remembered in the state text.
  static std::string OpenDialog_SelectImageFile(QWidget* AOwner, const std::string& AOldImagePath);

  // Tests answer the file dialog through this hook instead of a real dialog.
  using TFileDialogHook = std::string (*)(const std::string& AStartFolder, const std::string& APreselect);
  static void SetFileDialogHook(TFileDialogHook AHook);
};
