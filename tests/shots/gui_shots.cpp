// Renders every window of the program into PNG files, so that they can be
// looked at and compared with their layouts. Runs the real program on the
// scripted desktop with a database of its own.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>

#include "core/app/zVarMan.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/data/Unit_TeamKeys.h"
#include "core/data/Unit_TeamStore.h"
#include "core/db/zAutoBackup.h"
#include "core/platform/zPlatform.h"
#include "core/settings/Unit_SettingField.h"
#include "core/team/Unit_TeamAnnounce.h"
#include "core/team/Unit_TeamKnowledge.h"
#include "core/team/Unit_TeamStatus.h"
#include "core/transfer/Unit_ReplyImport.h"
#include "core/ui/Unit_KnowledgeCommands.h"
#include "core/ui/Unit_KnowledgeSearch.h"
#include "core/util/xStr.h"
#include "gui/about/DlgAbout_Unit.h"
#include "gui/about/DlgSplash_Unit.h"
#include "gui/app/MainForm_Unit.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zHintPanel.h"
#include "gui/common/zUserDialogs_Qt.h"
#include "gui/common/zWaitNote.h"
#include "gui/dialogs/DlgBoard_Unit.h"
#include "gui/dialogs/DlgExportReplies_Unit.h"
#include "gui/dialogs/DlgFolder_Unit.h"
#include "gui/dialogs/DlgImportReplies_Unit.h"
#include "gui/dialogs/DlgPhrase_Unit.h"
#include "gui/dialogs/DlgRenameImageFile_Unit.h"
#include "gui/dialogs/DlgRestoreBackup_Unit.h"
#include "gui/knowledge/FrameKnowledge_Unit.h"
#include "gui/lists/DlgInputText_Unit.h"
#include "gui/lists/DlgPublicLists_Unit.h"
#include "gui/panel/FormRightAssistant_Unit.h"
#include "gui/panel/FrameQuickPhrases_Unit.h"
#include "gui/panel/FrameSearch_Unit.h"
#include "gui/settings/FormSetting_Unit.h"
#include "gui/settings/FrameChatWindowsSetting_Unit.h"
#include "gui/update/DlgDownloadUpdateZipFile_Unit.h"
#include "gui/update/DlgReplaceMaster_Unit.h"
#include "support/ScriptedDesktop.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

// Set at the start of main(), before the first picture is saved.
QString OutFolder;

// A control by its object name; the run ends when it is missing.
template <class T>
T* Child(const QObject* AParent, const char* AName) {
  // findChild searches nested children too, so callers can name a control deep inside a window
  // without knowing its parents. As the run ends on a miss, the result is never null.
  T* Found = AParent->findChild<T*>(QString::fromUtf8(AName));
  if (Found == nullptr) {
    std::cerr << "no control named " << AName << "\n";
    std::exit(1);
  }
  return Found;
}

// Showing the widget and processing events lets layout and pending updates finish before the grab.
// The widget stays visible afterwards, so callers hide it or let it go out of scope. A name used
// twice overwrites the earlier picture.
void Save(QWidget* AWidget, const QString& AName) {
  AWidget->show();
  QApplication::processEvents();
  const QString Path = OutFolder + "/" + AName + ".png";
  AWidget->grab().save(Path);
  std::cout << Path.toStdString() << "\n";
}

// The panel with long Chinese replies, a picture, a file and a missing file,
// the send button over a row, and the reply menu.
void SaveLongTree(const TTempDir& AFolder) {
  TFrameKnowledge* Frame = FormRightAssistant->ActiveFrame();
  // The picture and the document really exist on disk, so that their rows differ from the one
  // whose file is missing.
  const std::string Picture = AFolder.FilePath("笑脸.png");
  QPixmap(16, 16).save(QString::fromStdString(Picture));
  const std::string Doc = AFolder.FilePath("2024年报价单.xls");
  std::ofstream(Doc) << "x";
  TKnowledgeCommands& Commands = FormRightAssistant->Commands();
  // The returned ID ties the replies below to this folder and finds its row in the tree again.
  const std::int32_t Folder = Commands.AddFolder(0, FormRightAssistant->ActiveBoardID(), "很长的回复");
  using C = TKnowledgeCommands::TContent;
  Commands.AddItem(0, Folder,
                   C{TKnowledgeContentType::ctPhrase,
                     "亲，您好！本店所有商品均为正品，支持七天无理由退换货，江浙沪包邮，其它地区满99元包邮。", "", ""});
  Commands.AddItem(0, Folder,
                   C{TKnowledgeContentType::ctPhrase, "亲，这是我们的尺码表，请对照选择。\r\n谢谢！", Picture, ""});
  Commands.AddItem(0, Folder, C{TKnowledgeContentType::ctAttachment, "", "", Doc});
  // A path that doesn't exist, to show how the tree marks a missing file.
  Commands.AddItem(0, Folder, C{TKnowledgeContentType::ctAttachment, "", "", "/没有/这个文件.doc"});
  // Looked up after the replies were added, so the row has its children: 0 is the long text, 1 the
  // text with a picture, 2 the document and 3 the missing file.
  QTreeWidgetItem* Row = Frame->FindNode_ByFolderID(Folder);
  QTreeWidget* Tree = Child<QTreeWidget>(Frame, "tvMain");
  Tree->scrollToItem(Row->child(Row->childCount() - 1));
  Tree->setCurrentItem(Row->child(1));
  // Scrolling and selecting must have taken effect before the row's position is read, or the
  // pointer would land on another row.
  QApplication::processEvents();
  // visualItemRect gives viewport coordinates. That is why the event goes to the viewport and
  // mapToGlobal starts from it.
  const QPoint At = Tree->visualItemRect(Row->child(0)).center();
  QMouseEvent Move(QEvent::MouseMove, At, Tree->viewport()->mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // No real pointer is moved. sendEvent delivers at once and doesn't take ownership, so the event
  // can live on the stack.
  QApplication::sendEvent(Tree->viewport(), &Move);
  Save(FormRightAssistant, "panel-tree-long");
  QMenu* Menu = Frame->PopupMenuFor(Row->child(1));
  // Sizes the menu to its entries, since it is shown here as a plain widget and not opened by a
  // click.
  Menu->adjustSize();
  Save(Menu, "menu-knowledge");
  Menu->hide();
  QMenu* FolderMenu = Frame->PopupMenuFor(Row);
  Save(FolderMenu, "menu-folder");
  FolderMenu->hide();
}

}  // namespace

// Starts the program on the scripted desktop and takes the pictures one after another. Most steps
// share the one panel, so a step that changes its state has to undo the change or later pictures
// show it. Dialogs are shown without exec(), so nothing waits for an answer, and their blocks end
// them. The only argument is the output folder; without it the current folder is used.
int main(int argc, char** argv) {
  QApplication Application(argc, argv);
  OutFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(OutFolder);

  // Declared before MainForm, like the temporary folder below, so that both are destroyed after
  // it.
  TScriptedDesktop Desktop;
  TScriptedDialogs Dialogs;
  // One object plays all four platform parts, and it has to be in place before the program is
  // created.
  TPlatform::SetWindowSystem(&Desktop);
  TPlatform::SetKeyboard(&Desktop);
  TPlatform::SetClipboard(&Desktop);
  TPlatform::SetSystem(&Desktop);
  // The scripted disk reports 2 to the power of 40 bytes free, 1 TiB. The ull suffix is needed
  // because the shift would overflow an int.
  Desktop.FreeBytes["/"] = 1ull << 40;
  TTempDir Folder;

  TVarMan VarMan;
  TStartUpOptions Options;
  // Program, data and backups all lie in the temporary folder, so a run doesn't touch an installed
  // program's database.
  Options.Location.ExeFilePath = Folder.FilePath("quillet");
  Options.Location.DataFolder = Folder.FilePath("data");
  Options.BackupFolder = Folder.FilePath("backup") + "/";
  TMainForm MainForm(VarMan, Options);
  // Must be set before FormCreate(), so that no splash window delays the run; the splash gets its
  // own picture further down.
  MainForm.SplashMilliSeconds = 0;
  if (MainForm.FormCreate() != TStartUpResult::srRunning) return 1;

  // Taken before SaveLongTree() adds its folder, so this one shows the panel with its initial
  // content.
  Save(FormRightAssistant, "panel");
  SaveLongTree(Folder);
  // setText emits textChanged just as typing does, so the search runs without key events.
  Child<QLineEdit>(FormRightAssistant, "edtSearch")->setText(QStringLiteral("qin"));
  Save(FormRightAssistant, "panel-search");
  // Brings the tree back, or the search results would remain in the following pictures of the
  // panel.
  Child<TFrameSearch>(FormRightAssistant, "frmSearch")->ClearSearch();
  FormRightAssistant->SetAssistantWindowState(TRightAssistantWindowState::rsMin);
  Save(FormRightAssistant, "panel-min");
  // Back to the full panel, which the hint and the later panel pictures need.
  FormRightAssistant->SetAssistantWindowState(TRightAssistantWindowState::rsRight);
  QWidget* Frames = Child<QWidget>(FormRightAssistant, "pnlFrames");
  TProcedure_UI::ShowHintText(Frames, QStringLiteral("成功复制到剪贴版！"), 64, 60000);
  Save(FormRightAssistant, "panel-hint");
  // The hint was given a long time to live so that it outlasts the grab; closing it here keeps it
  // out of the later pictures.
  THintPanel_UI::CloseHintPanel(Frames);
  QMenu* BoardMenu = Child<QMenu>(FormRightAssistant, "MenuForBoard");
  BoardMenu->adjustSize();
  Save(BoardMenu, "menu-board");
  auto* Bar = Child<TFrameQuickPhrases>(FormRightAssistant, "frmQuickPhrases");
  // Fills the menu directly, since no click opens it here and it would otherwise lack its phrases.
  Bar->FillPhraseMenu();
  QMenu* PhraseMenu = Child<QMenu>(Bar, "PopupMenu1");
  PhraseMenu->adjustSize();
  Save(PhraseMenu, "menu-quick-phrases");
  MainForm.show();
  MainForm.DisplayWindowInfo(
      "Foreground",
      Desktop.AddWindow({.ClassName = "WeChatMainWndForPC", .Text = "微信", .NormalRect = {0, 0, 800, 700}}));
  Save(&MainForm, "mainform");
  MainForm.hide();

  {
    // These dialogs stay open together until the block ends. That doesn't disturb the pictures,
    // because grab() renders the widget itself and not the screen.
    TDlgBoard Board(FormRightAssistant);
    Board.setWindowTitle(QStringLiteral("增加版块"));
    Board.SetBoardName("精品男装");
    Save(&Board, "dlg-board");
    TDlgFolder FolderDialog(FormRightAssistant);
    FolderDialog.setWindowTitle(QStringLiteral("新建文件夹"));
    Save(&FolderDialog, "dlg-folder");
    TDlgPhrase Phrase(FormRightAssistant, FormRightAssistant->Commands());
    Phrase.Init_ForAdd();
    Child<QPlainTextEdit>(&Phrase, "Memo1")->setPlainText(QStringLiteral("亲，收到货后给个好评哦"));
    Save(&Phrase, "dlg-phrase");
    TDlgRenameImageFile Rename(FormRightAssistant);
    Rename.Init_("/tmp/images/笑脸.png");
    Save(&Rename, "dlg-rename");
    TDlgAbout About(FormRightAssistant);
    Save(&About, "dlg-about");
    // A long display time, unlike the 0 given to the main form, so that the splash is still there
    // when it is grabbed.
    TDlgSplash Splash(nullptr, 60000);
    Save(&Splash, "splash");
    TFormSetting Setting(FormRightAssistant);
    Save(&Setting, "dlg-settings");
    Setting.show();
    auto* Pages = Child<QTabWidget>(&Setting, "PageControl1");
    Pages->setCurrentWidget(Child<QWidget>(&Setting, "SheetTeam"));
    // The team page is filled through its controls and nothing is saved. The success text is
    // simply written into the label, so no database server is needed.
    Child<QLineEdit>(&Setting, "edtTeamHost")->setText(QStringLiteral("192.168.1.10"));
    Child<QLineEdit>(&Setting, "edtTeamDatabase")->setText(QStringLiteral("team"));
    Child<QLineEdit>(&Setting, "edtTeamUser")->setText(QStringLiteral("anna"));
    Child<QLineEdit>(&Setting, "edtTeamPassword")->setText(QStringLiteral("secret1"));
    Child<QLabel>(&Setting, "lblTeamTestResult")->setText(QStringLiteral("连接成功：以客服身份登录，团队回复只读。"));
    Save(&Setting, "dlg-settings-team");
    Setting.hide();
  }
  {
    // The page of added chat windows: a browser console, a messenger, an
    // entry that could not be read; the console selected.
    ActiveSetting().ChatWindows->SetEntries(
        {{TUserChatWindow{.Name = "千店客服工作台",
                          .ProcessName = "chrome.exe",
                          .ClassName = "Chrome_WidgetWin_1",
                          .CaptionMatch = TCaptionMatch::cmContains,
                          .CaptionText = "千店客服工作台",
                          .CanSendFiles = false},
          ""},
         {TUserChatWindow{.Name = "Telegram", .ProcessName = "Telegram.exe", .ClassName = "Qt*QWindowIcon"}, ""},
         {std::nullopt, "name=旧的;program=x.exe;key=F5"}});
    // A new settings window, created after the entries were set, so that its page is built from
    // them.
    TFormSetting Setting(FormRightAssistant);
    Setting.show();
    Child<QTabWidget>(&Setting, "PageControl1")->setCurrentWidget(Child<QWidget>(&Setting, "SheetChatWindows"));
    Save(&Setting, "dlg-settings-chat-windows");
    TFormChatWindowPickNotice Notice(nullptr);
    Notice.ShowSeconds("还有 4 秒");
    Save(&Notice, "notice-pick-chat-window");
    // Empties the list again, so that the made-up chat windows don't last beyond this picture.
    ActiveSetting().ChatWindows->SetEntries({});
  }
  {
    TDlgInputText Input(FormRightAssistant);
    Input.setWindowTitle(QStringLiteral("添加常用回复"));
    Input.SetText("亲，在的，请问有什么可以帮您？");
    Save(&Input, "dlg-input-text");
  }
  {
    const std::string Pictures = Folder.WriteFile("笑脸.png", "x");
    // One entry per line. The sample includes an empty line and an entry with #13#10 marks inside
    // it, which stand for a line break within a single phrase.
    Sys->PublicPhrasesText = "亲，在的\r\n请稍等，马上为您查询\r\n\r\n谢谢惠顾#13#10欢迎下次光临";
    // An existing picture, an empty line and a file that was never created, so the dialog has to
    // show all three cases.
    Sys->PublicImagesText = Pictures + "\r\n\r\n" + Folder.FilePath("images/已删除.gif") + "\r\n";
    Sys->PublicAttachmentsText = Folder.WriteFile("价目表.xlsx", "x") + "\r\n";
    // The list dialogs are created after the three texts are set, so that they open with this
    // content.
    TDlgPublicPhrases Phrases(FormRightAssistant, FormRightAssistant->Commands());
    Save(&Phrases, "dlg-public-phrases");
    TDlgPublicImages Images(FormRightAssistant, FormRightAssistant->Commands());
    Save(&Images, "dlg-public-images");
    TDlgPublicAttachments Attachments(FormRightAssistant, FormRightAssistant->Commands());
    Save(&Attachments, "dlg-public-attachments");
    TDlgQuickPhrases Quick(FormRightAssistant, FormRightAssistant->Commands());
    Save(&Quick, "dlg-quick-phrases");
  }

  {
    // The "数据" menu's windows: an import's preview, the export, the restore.
    const std::string Csv = Folder.WriteFile("回复.csv",
                                             "版块,文件夹,回复,图片\n精品男装,常用回复,欢迎再来,\n售后,退换,"
                                             "七天无理由退换,\n,,,\n售后,退换,看图,不存在.png\n");
    TImportSource Source;
    std::string Problem;
    // Reads the file into Source. MakePlan() then turns it into the plan that the dialog previews:
    // the rows include an entirely empty one and one whose picture doesn't exist.
    TReplyImport::ReadFile(Csv, Source, Problem);
    TDlgImportReplies Import(FormRightAssistant, TReplyImport::MakePlan(Source, {Folder.FilePath("images/"), ""}));
    Save(&Import, "dlg-import-replies");
    {
      // In a block of its own, so the note is gone before the export dialog is shown.
      TWaitNote Writing(FormRightAssistant, QStringLiteral("正在导入回复…"));
      Save(&Writing, "note-importing");
    }
    TDlgExportReplies Export(FormRightAssistant, "精品男装", "/home/agent/桌面/");
    Save(&Export, "dlg-export-replies");
    std::vector<TBackupEntry> Backups;
    for (const char* Name : {"备份_20260305-140000_导入前.fdb", "备份_20260305-090000_每日.fdb",
                             "备份_20260304-091500_每日.fdb", "备份_20260301-180000.fdb"}) {
      TBackupEntry Entry;
      // Fills the entry from the file name alone, so these backups needn't exist. The last name
      // has no reason after its time, which covers the shorter form.
      TAutoBackup::ParseFileName(Name, Entry);
      Entry.Path = std::string("/home/agent/backup/") + Name;
      Backups.push_back(Entry);
    }
    TDlgRestoreBackup Restore(FormRightAssistant, Backups);
    Save(&Restore, "dlg-restore-backup");
  }

  {
    // The update's windows as they look during their work.
    TDlgDownloadUpdateZipFile Download;
    // Timers fire only while events are processed, so stopping this one before Save() keeps the
    // dialog from starting its work and changing the values set below.
    Child<QTimer>(&Download, "Timer1")->stop();
    auto* Progress = Child<QProgressBar>(&Download, "ProgressBar1");
    Progress->setRange(0, 1000);
    // 420 of 1000 is 42%, matching the text written into the label by hand.
    Progress->setValue(420);
    auto* Percent = Child<QLabel>(&Download, "lblPercent");
    Percent->setText(QStringLiteral("42%"));
    Percent->show();
    Save(&Download, "dlg-download-update");
    TDlgReplaceMaster Replace(Folder.FilePath("_TempUpdate/_Main"), "quillet");
    // Stopped for the same reason: the window is only to be pictured, and no file replaced.
    Child<QTimer>(&Replace, "TimerReplace")->stop();
    Save(&Replace, "dlg-replace-master");
    // The second stage is imitated by changing the text; the same window is then saved under
    // another name.
    Child<QLabel>(&Replace, "lblNow")->setText(QStringLiteral("正在替换文件..."));
    Save(&Replace, "dlg-replace-master-replacing");
  }

  {
    // Team boards as an agent sees them: live, then from the copy.
    constexpr std::int32_t T = TTeamKeys::First;
    TTeamChangeSet Team;
    Team.Put = {
        {"T_BOARD", T + 1, 1, {{"BOARDNAME", TAnyVariant("团队话术")}}},
        {"T_FOLDER", T + 2, 1, {{"BOARDID", TAnyVariant(T + 1)}, {"FOLDERNAME", TAnyVariant("发货")}}},
        {"T_KNOWLEDGE", T + 3, 1, {{"FOLDERID", TAnyVariant(T + 2)}, {"PHRASE", TAnyVariant("亲，三天内发货哦")}}},
        {"T_KNOWLEDGE", T + 4, 1, {{"FOLDERID", TAnyVariant(T + 2)}, {"PHRASE", TAnyVariant("已发顺丰，请留意短信")}}}};
    // Puts the rows into the lists in memory and tells the panel what changed, so no team database
    // takes part. Board T+1 can be made active only after this.
    AnnounceTeamChanges(PutTeamRowsIntoLists(Team), FormRightAssistant->Changes());
    FormRightAssistant->SetActiveBoardID(T + 1);
    FormRightAssistant->SetTeamStatus(QStringLiteral("团队回复已同步 09:30:12"));
    Save(FormRightAssistant, "panel-team");
    {
      // The same board for a lead online: its editing is on.
      struct TLeadOnline final : TTeamStore {
        // An empty reason means that nothing speaks against writing, and this switches the editing
        // on.
        std::string WhyNot() const override { return {}; }
        // The three writing methods only complete the interface. They store nothing and report no
        // success.
        std::int32_t Insert(const std::string&, const TFields&) override { return 0; }
        bool Update(const std::string&, std::int32_t, const TFields&) override { return false; }
        bool Delete(const std::string&, std::int32_t) override { return false; }
      } Lead;
      SetActiveTeamStore(&Lead);
      // Setting the store doesn't redraw the panel, so it is told separately, both here and after
      // the store is removed.
      FormRightAssistant->TeamWritesChanged();
      Save(FormRightAssistant, "panel-team-lead");
      // Lead is a local object and the active store only a pointer to it, so it must be withdrawn
      // before the block ends.
      SetActiveTeamStore(nullptr);
      FormRightAssistant->TeamWritesChanged();
    }
    // Stands for the time of the local copy; the offline text is made from it.
    const TTeamClock CopyAt{9, 30, 12};
    FormRightAssistant->SetTeamStatus(QString::fromStdString(TeamOfflineText(&CopyAt)));
    Save(FormRightAssistant, "panel-team-offline");
    // The first top-level row is the team folder, and its first child a team reply, whose menu can
    // differ from that of an own reply.
    QMenu* Menu = FormRightAssistant->ActiveFrame()->PopupMenuFor(
        Child<QTreeWidget>(FormRightAssistant->ActiveFrame(), "tvMain")->topLevelItem(0)->child(0));
    Menu->adjustSize();
    Save(Menu, "menu-knowledge-team");
    Menu->hide();
    // The lead's question when a save meets a reply changed meanwhile, as
    // the program's own message box shows it.
    QTimer::singleShot(300, [] {
      // MessageBox() below blocks in its own event loop, so this timer is started first and fires
      // inside it. Closing the box is what lets the run go on.
      if (QWidget* Box = QApplication::activeModalWidget()) {
        Save(Box, "msg-team-changed-meanwhile");
        Box->close();
      }
    });
    // Uses the real Qt dialogs instead of the scripted ones, because only they open a window that
    // can be grabbed. The answer is of no interest here.
    TUserDialogs_Qt().MessageBox(
        FormRightAssistant->Handle(),
        TxStr::ExpandLineBreakMarks(TeamChangedMeanwhileText("亲，三天内发货哦（周日不发货）", "亲，两天内发货哦")),
        "团队回复", MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion);
    // The team board's face and mark beside an own board chosen, enlarged.
    FormRightAssistant->SetActiveBoardID(BoardList->FirstBoardID());
    // Doesn't go through Save(), since the picture is enlarged before it is written: a 100 by 20
    // group becomes 300 by 60.
    QWidget* Buttons = Child<QWidget>(FormRightAssistant, "ButtonGroup1");
    Buttons->grab().scaled(Buttons->size() * 3).save(OutFolder + "/panel-team-buttons.png");
  }

  // Ends the program through its own exit action while the scripted desktop and the temporary
  // folder still exist.
  MainForm.ActionSystem_ExitExecute();
  return 0;
}
