/*
 * Puts notices over a control by way of THintPanel_UI and lets the user choose a picture file. A
 * waiting notice has no countdown and stays until CloseWaitingPanel. The chooser goes from a start
 * folder to the dialog or the hook, saves the folder chosen from, and last has the picture kept in
 * the images folder, whose path it returns.
 */
#include "gui/common/Unit_Procedure_UI.h"

#include <QFileDialog>
#include <QWidget>
#include <filesystem>

#include "core/app/Unit_App.h"
#include "core/app/Unit_Procedure.h"
#include "core/app/zVarMan.h"
#include "gui/common/zHintPanel.h"
#include "gui/common/zWidgetHandle.h"
#include "core/platform/zUserDialogs.h"
#include "gui/common/zQtText.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Sys.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zSystemServices.h"
#include "core/ui/Unit_HintPanelLayout.h"
#include "core/ui/Unit_PictureChooser.h"
#include "core/util/xFile.h"

namespace {
TProcedure_UI::TFileDialogHook FileDialogHook = nullptr;

bool FolderExists(const std::string& AFolder) {
  // With the error code, a folder that is missing or can't be read counts as not there instead of
  // throwing.
  std::error_code Error;
  return !AFolder.empty() && std::filesystem::is_directory(TxFile::PathFromUtf8(AFolder), Error);
}
}  // namespace

THintPanel* TProcedure_UI::ShowHintText(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                                        std::uint32_t AMillSeconds) {
  // The layout may also settle the showing time, so the panel gets Size.MilliSeconds and not
  // AMillSeconds itself.
  const THintTextSize Size = HintTextSize(U(AText), ABaseControl->width(), AMillSeconds);
  return THintPanel_UI::ShowHintPanel_Center(ABaseControl, Size.Width, Size.Height, AText, AIconFlag,
                                             Size.MilliSeconds);
}

THintPanel* TProcedure_UI::ShowHintText_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                                             std::uint32_t AMillSeconds) {
  return THintPanel_UI::ShowHintPanel_Full(ABaseControl, AText, AIconFlag, AMillSeconds);
}

THintPanel* TProcedure_UI::ShowWaitingText(QWidget* ABaseControl, const QString& AText, int AIconFlag) {
  return THintPanel_UI::ShowWaitingPanel_Center(ABaseControl, 350, 70, AText, AIconFlag);
}

THintPanel* TProcedure_UI::ShowWaitingText_Full(QWidget* ABaseControl, const QString& AText, int AIconFlag) {
  return THintPanel_UI::ShowWaitingPanel_Full(ABaseControl, AText, AIconFlag);
}

void TProcedure_UI::CloseWaitingPanel(QWidget* ABaseControl) { THintPanel_UI::CloseHintPanel(ABaseControl); }

void TProcedure_UI::ShowMessageText(QWidget* ABaseControl, const QString& AText, int AIconFlag, std::uint32_t ASleep) {
  // The panel paints itself before this returns, so the text is up without a turn of the event
  // loop before the sleep.
  ShowWaitingText(ABaseControl, AText, AIconFlag);
  TPlatform::System().Sleep(static_cast<int>(ASleep));
  CloseWaitingPanel(ABaseControl);
}

// Passing nullptr brings the real dialog back.
void TProcedure_UI::SetFileDialogHook(TFileDialogHook AHook) { FileDialogHook = AHook; }

std::string TProcedure_UI::OpenDialog_SelectImageFile(QWidget* AOwner, const std::string& AOldImagePath) {
  std::string StartFolder = Sys != nullptr ? Sys->FStates->General->LastImageFolder : std::string();
  // Also taken when Sys is null, since the start folder is then empty.
  if (!FolderExists(StartFolder)) StartFolder = TPlatform::System().DesktopFolder();
  const std::string Preselect = TxFile::FileExists(AOldImagePath) ? AOldImagePath : std::string();

  std::string Chosen;
  if (FileDialogHook != nullptr) {
    Chosen = FileDialogHook(StartFolder, Preselect);
  } else {
    QFileDialog Dialog(AOwner, QStringLiteral("选择图片表情文件"), Q(StartFolder),
                       QStringLiteral("图片文件(*.bmp;*.gif;*.jpg;*.jpeg;*.png) (*.bmp *.gif *.jpg *.jpeg *.png)"));
    Dialog.setFileMode(QFileDialog::ExistingFile);
    if (!Preselect.empty()) Dialog.selectFile(Q(Preselect));
    if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
      Chosen = U(Dialog.selectedFiles().front());
  }
  // A cancel leaves before the state is touched, so the remembered folder stays as it was.
  if (Chosen.empty()) return {};

  if (Sys != nullptr) {
    // The folder of the picked file, not of its copy, kept with a trailing separator:
    // /home/a/pics/x.png is remembered as /home/a/pics/ on Linux.
    const std::filesystem::path Folder = TxFile::PathFromUtf8(Chosen).parent_path();
    Sys->FStates->General->LastImageFolder =
        TxFile::PathToUtf8(Folder) + TxFile::PathToUtf8(std::filesystem::path("/").make_preferred());
    Sys->FStates->SaveToDB();
  }
  const std::string Kept = KeepPictureInImagesFolder(Chosen, App->imagesFolderPath);
  // A copy that failed is no Cancel: the agent chose a picture.
  if (Kept.empty())
    TProcedure::MsgBox(WidgetHandle(AOwner), "图片没有复制到软件的图片文件夹（" + App->imagesFolderPath + "），请检查磁盘空间和文件夹的权限。",
                       "", MsgBoxFlag::IconStop);
  return Kept;
}
