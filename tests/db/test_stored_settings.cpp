/*
 * Writes settings text into the system record of a temporary database, runs the program's start up
 * to the loaded data, and checks which chat adapter a scripted window gets and which key ends a
 * send. Store fills the record over a connection of its own and closes it before Start opens the
 * same file through the globals. Match then puts a window on the scripted desktop and asks the
 * global adapter list about it. The tests share process-wide globals such as Sys,
 * ChatAssistantList and ChatWindowParams, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/Unit_StartUp.h"
#include "core/app/zVarMan.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Sys.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zDataFile.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/settings/Unit_SettingField.h"
#include "support/DesktopFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

// The settings an agent stored in an earlier run reach the adapters through
// the real start: the globals, the database file and the loaded system record.
namespace {

using Actions = std::vector<std::string>;

// The modifier goes down first and comes up last, so the letter falls while Alt is held. This is
// also the sequence expected when nothing is stored.
const Actions AltS = {"down Alt ext", "down S", "up S", "up Alt ext"};
const Actions Enter = {"down Enter", "up Enter"};
const Actions CtrlEnter = {"down Ctrl ext", "down Enter", "up Enter", "up Ctrl ext"};

const TScriptedWindow QQChat = {.ClassName = "TXGuiFoundation",
                                .Text = "客户甲",
                                .Style = MessengerStyle::QQ,
                                .StyleEx = MessengerStyle::QQEx,
                                .NormalRect = {100, 50, 800, 550}};
const TScriptedWindow WeChatChat = {
    .ClassName = "WeChatMainWndForPC", .Text = "微信", .NormalRect = {100, 50, 800, 550}};

struct TStoredCase {
  // Becomes the test's name through the generator below, so it must be unique and hold only
  // letters, digits and underscores.
  const char* Name;
  std::string SettingText;  // as stored in t_Sys
  const TScriptedWindow* Chat;
  // False ends the test right after the match, so SendKey may then stay empty.
  bool Docks;
  Actions SendKey;  // pressed after the paste when docked
};

class StoredSettingsTest : public TDesktopFixture {
 protected:
  // Location is built from ProgramFolder, which must therefore stay declared before it. The
  // database is created here so that Store and Start find it. EXPECT is used because an ASSERT
  // cannot return from a constructor.
  StoredSettingsTest() : Location{ProgramFolder.FilePath("quillet"), ""} {
    EXPECT_TRUE(TDataFile::ProvisionIfMissing(ProgramFolder.FilePath("knowledge.fdb")));
  }
  // Runs before the members are destroyed, so the globals go while the folder with their database
  // still exists.
  ~StoredSettingsTest() override { VarMan.Clear(); }

  // What an earlier run left in the system record.
  void Store(const std::string& ASettingText) {
    TDmDB Dm;
    TAnyDB_Firedac_Firebird DB;
    // DB works on components that live in Dm, so Dm is declared first and outlives it.
    DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
    DB.SetConnectionParams_Local_UTF8(ProgramFolder.FilePath("knowledge.fdb"));
    ASSERT_TRUE(DB.OpenConnection(false)) << DB.LastConnectionMessage;
    DB.AddInParam_Memo("SettingText", ASettingText);
    ASSERT_TRUE(DB.DoUpdate("t_Sys", "SysID", TAnyVariant(1))) << DB.LastExceptionMessage;
    // The provisioned file must already hold record 1: an update that met no row would otherwise
    // pass unnoticed.
    ASSERT_EQ(DB.LastUpdateRowCount, 1);
    DB.CloseConnection();
  }

  // The start up to the loaded knowledge base.
  void Start() {
    VarMan.CreateGlobalObjects(Location);
    ASSERT_TRUE(TStartUp::OpenKnowledgeBase(ProgramFolder.FilePath("backups")));
    TStartUp::LoadAll();
  }

  // The adapter the detection would dock to for a chat window in front.
  TChatAssistant* Match(const TScriptedWindow& AWindow) {
    const TWnd Chat = Desktop.AddWindow(AWindow);
    Desktop.SetForeground(Chat);
    ChatWindowParams.Init_By(Chat);
    return ChatAssistantList->GetMatchedAssistant(ChatWindowParams);
  }

  TScriptedDialogs Dialogs;
  TTempDir ProgramFolder;
  TAppLocation Location;
  TVarMan VarMan;
};

class StoredSettingsCaseTest : public StoredSettingsTest, public ::testing::WithParamInterface<TStoredCase> {};

TEST_P(StoredSettingsCaseTest, ReachTheAdapters) {
  const TStoredCase& Case = GetParam();
  // A fatal failure inside a helper leaves only that helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(Store(Case.SettingText));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NE(Sys, nullptr);
  // Compares addresses: the active setting is the object the loaded record owns, not an equal
  // copy.
  EXPECT_EQ(FindActiveSetting(), Sys->FSetting.get());

  TChatAssistant* Assistant = Match(*Case.Chat);
  ASSERT_EQ(Assistant != nullptr, Case.Docks);
  if (Assistant == nullptr) return;
  CurrentChatAssistant = Assistant;
  Desktop.ClearActions();
  ASSERT_TRUE(Assistant->SendTextAndImage("你好", ""));
  // The send ends with the key, a message pump and the settling pause.
  Actions Expected = Case.SendKey;
  // With Alt+S this makes 4 + 2 = 6 entries, so at least 7 actions are needed: the one before them
  // is checked too and must be the clipboard's return.
  Expected.insert(Expected.end(), {"pump", "sleep 100"});
  const Actions& Done = Desktop.Actions();
  ASSERT_GE(Done.size(), Expected.size() + 1);
  EXPECT_EQ(Done[Done.size() - Expected.size() - 1], "clipboard restore");
  EXPECT_EQ(Actions(Done.end() - static_cast<std::ptrdiff_t>(Expected.size()), Done.end()), Expected);
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

// The last case stores no IsUsed for WeChat, and it must still dock: a missing switch counts as
// on.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredSettingsCaseTest,
    ::testing::Values(TStoredCase{"QQSwitchedOff", "[QQ]\r\nIsUsed=0\r\nMessageKey=0\r\n", &QQChat, false, {}},
                      TStoredCase{"NothingStored", "", &QQChat, true, AltS},
                      TStoredCase{"QQSendsWithEnter", "[QQ]\r\nIsUsed=1\r\nMessageKey=1\r\n", &QQChat, true, Enter},
                      TStoredCase{"WeChatSendsWithEnter", "[WeChat]\r\nMessageKey=1\r\n", &WeChatChat, true, Enter},
                      TStoredCase{"WeChatStaysOnWhenQQIsOff", "[QQ]\r\nIsUsed=0\r\n[WeChat]\r\nMessageKey=2\r\n",
                                  &WeChatChat, true, CtrlEnter}),
    [](const ::testing::TestParamInfo<TStoredCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(StoredSettingsTest, SettingsSavedInOneRunAreInForceInTheNext) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Sys->FSetting->QQ->IsUsed = false;
  Sys->FSetting->WeChat->SetMessageKeyT(TMessageKey::mkEnter);
  ASSERT_TRUE(ActiveSetting().SaveToDB());
  // The first run's objects are dropped, so what the second start shows can only come from the
  // file.
  VarMan.Clear();

  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Match(QQChat), nullptr);
  TChatAssistant* WeChat = Match(WeChatChat);
  ASSERT_NE(WeChat, nullptr);
  EXPECT_EQ(WeChat->GetMessageKey_ForSendText(), TMessageKey::mkEnter);
}

TEST_F(StoredSettingsTest, ALateTickAfterShutdownFindsNoSettings) {
  ASSERT_NO_FATAL_FAILURE(Store("[QQ]\r\nIsUsed=1\r\n"));
  ASSERT_NO_FATAL_FAILURE(Start());
  VarMan.Clear();
  EXPECT_EQ(Sys, nullptr);
  EXPECT_EQ(FindActiveSetting(), nullptr);
  EXPECT_THROW(ActiveSetting(), std::logic_error);

  // An adapter list that outlived the globals matches nothing and sends no key.
  TChatAssistantList Late;
  Late.InitAssistantList();
  const TWnd Chat = Desktop.AddWindow(QQChat);
  Desktop.SetForeground(Chat);
  ChatWindowParams.Init_By(Chat);
  EXPECT_EQ(Late.GetMatchedAssistant(ChatWindowParams), nullptr);
  // Without settings the adapter answers with unused and mkNone instead of passing on the
  // exception that ActiveSetting throws.
  EXPECT_FALSE(Late.Items().front()->IsUsed());
  EXPECT_EQ(Late.Items().front()->GetMessageKey_ForSendText(), TMessageKey::mkNone);
}

}  // namespace
