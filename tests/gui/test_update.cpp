// The update as the agent meets it: the question at start-up, the tray's
// "升级软件", the download dialog and the replacer's window, against a real
// server on 127.0.0.1.
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "GuiFixture.h"
#include "core/app/Unit_Copyright.h"
#include "core/settings/Unit_SettingField.h"
#include "core/update/zPackageSignature.h"
#include "core/update/zUpdateManifest.h"
#include "gui/app/MainForm_Unit.h"
#include "gui/app/Unit_EntryPoint.h"
#include "gui/update/DlgDownloadUpdateZipFile_Unit.h"
#include "gui/update/DlgReplaceMaster_Unit.h"
#include "gui/update/Unit_Update_UI.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/UpdatePackage.h"

namespace fs = std::filesystem;

namespace {

// The program appends these paths to the website that UseServer() sets, so redirecting the website
// is enough to send both the version check and the download here.
constexpr const char* VersionPath = "/update/Quillet/exe/Quillet_Update.txt";
constexpr const char* PackagePath = "/update/Quillet/exe/Quillet_Update.zip";
// Compared as exact text, line breaks included. The V1.3.0 in it comes from the version text that
// the fixture's constructor puts on the server, so the two must change together.
const std::string Question = "新版本软件 V1.3.0 已经发布，请立即升级到最新版本！\r\n\r\n升级会保留原有数据！";

// Creates the missing parent folders first, because an ofstream doesn't. The temporary stream
// closes at the end of the statement, so the content is on disk when this returns and can be
// measured and hashed at once.
void WriteFile(const fs::path& APath, const std::string& AContent) {
  fs::create_directories(APath.parent_path());
  std::ofstream(APath, std::ios::binary | std::ios::trunc) << AContent;
}

// Serves a signed 1.3.0 release from a local server and gives the tests helpers to steer and
// observe the check. GoogleTest builds a new fixture for each test, so every test has its own key
// pair, server and request list, and an answer changed with Server.Set() doesn't reach the next
// test.
class UpdateGuiTest : public TGuiFixture {
 protected:
  // The order matters: the certificate needs the public key, and the package can be signed only
  // once the private key lies in KeyFile.
  UpdateGuiTest() {
    // A further release key, certified by the build's own key.
    TPackageSignature::GenerateKeyPair(FPrivateKey, PublicKey);
    // The result is empty when the private half of the build's key can't be had; SetUp() tests for
    // that and skips.
    Certificate = TPackageSignature::Certify(PublicKey, ReadFileBytes(QUILLET_DEVELOPMENT_KEY_FILE));
    KeyFile = KeyFolder.WriteFile("further.pem", FPrivateKey);
    Server.Set(VersionPath, "[Version]\nVersion1=1.3.0\nVersion2=1.3.0\n");
    Server.Set(PackagePath, SignedReleaseBytes(QUILLET_SIGN_PACKAGE, {{"_Main", "program 1.3.0", true}}, KeyFile,
                                               "1.3.0", "PondWeaver417205"));
  }
  void SetUp() override {
    TGuiFixture::SetUp();
    // GTEST_SKIP returns from SetUp() and GoogleTest then leaves out the test body, so no test
    // runs with an empty certificate.
    if (Certificate.empty()) GTEST_SKIP() << "this build trusts a release key whose private half is not here";
  }
  // The program trusts this test's key from now on: stored in the settings
  // with its certificate, or (AWithCertificate false) without.
  void TrustTestKey(bool AWithCertificate = true) {
    // Needs a started program, as it works on the active settings. The tests that use it then
    // exit, drop MainForm and start again, so that the second run reads the key from the database.
    ActiveSetting().Update->PublicKey = PublicKey;
    ActiveSetting().Update->PublicKeyCertificate = AWithCertificate ? Certificate : "";
    ASSERT_TRUE(ActiveSetting().SaveToDB());
  }
  // The moment of this call decides which check reaches the test server: before Start() it is the
  // start-up check, after WaitUntilNoCheckRuns() only a check asked for later.
  void UseServer() { TCopyright::SetDefaultWebsite(Server.BaseUrl()); }
  std::size_t VersionRequests() const {
    std::size_t Count = 0;
    // rfind with position 0 matches only at the beginning, so a request for the version file still
    // counts when something follows the path, while one for the package doesn't.
    for (const std::string& Request : Server.Requests())
      if (Request.rfind(VersionPath, 0) == 0) ++Count;
    return Count;
  }
  // The detection goes on ticking (each tick asks the desktop for the
  // foreground window) while the server keeps the check waiting.
  void ExpectDetectionWhileTheServerIsSilent() {
    // Counted from the present value, so that ticks from before the server fell silent prove
    // nothing: with 12 queries so far, the wait ends at 17.
    const std::uint64_t Before = Desktop.QueryCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Desktop.QueryCount() >= Before + 5; }));
    // Still exactly one held request: the check has neither ended nor been joined by a second one.
    EXPECT_EQ(Server.Waiting(), 1);
  }
  // Needs a MainForm, so call it after Start(). A failed ASSERT leaves only this helper, and the
  // calling test goes on.
  void WaitUntilNoCheckRuns() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MainForm->Updates().IsRunning(); }, 20000));
  }
  // Keeps only the program starts among the recorded desktop actions. The "start " prefix stays in
  // the result, so expected values must carry it too.
  std::vector<std::string> Starts() const {
    std::vector<std::string> Result;
    for (const std::string& Action : Desktop.Actions())
      if (Action.rfind("start ", 0) == 0) Result.push_back(Action);
    return Result;
  }

  TLocalHttpServer Server;
  std::string PublicKey;
  std::string Certificate;
  TTempDir KeyFolder;
  std::string KeyFile;

 private:
  std::string FPrivateKey;
};

TEST_F(UpdateGuiTest, StartUpShowsThePanelAndAsksOnceTheServerHasAnswered) {
  UseServer();
  bool PanelShownWhenAsked = false;
  // Runs while the scripted question is up. It records whether the panel was already visible then,
  // which can't be told afterwards.
  Dialogs.WhileShown = [&] { PanelShownWhenAsked = Panel() != nullptr && Panel()->isVisible(); };
  // Queued before Start(), because the question may come as soon as the server has answered.
  Dialogs.ScriptAnswer(MsgBoxResult::No);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  EXPECT_TRUE(Panel()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.MessageBoxes().empty(); }, 20000));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{Question});
  EXPECT_TRUE(PanelShownWhenAsked);
  // Declined: the program goes on as it was.
  WaitUntilNoCheckRuns();
  EXPECT_TRUE(TrayIcon()->isVisible());
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_TRUE(DetectTimer()->isActive());
  EXPECT_TRUE(Starts().empty());
}

TEST_F(UpdateGuiTest, ASilentServerHoldsUpNeitherTheStartNorTheDetectionNorTheExit) {
  UseServer();
  // Replaces the answer set by the constructor: the request is accepted and then kept waiting.
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmHang);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_TRUE(TrayIcon()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Waiting() == 1; }));
  ExpectDetectionWhileTheServerIsSilent();
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());

  // Ending the program meanwhile ends the check; no answer comes later.
  Exit();
  EXPECT_EQ(FormRightAssistant, nullptr);
  // The held request goes away once the ended check drops its connection.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Server.Waiting() == 0; }));
  // Gives a late answer still in the event queue its chance to open a box before the next line
  // looks for one.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(UpdateGuiTest, AcceptedStartUpUpdateDownloadsStartsTheReplacerAndEnds) {
  // The first run serves only to store the key in the database. It starts before UseServer(), so
  // its own check doesn't go to the test server.
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  TrustTestKey();
  Exit();
  MainForm.reset();

  UseServer();
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  const fs::path Replacer = ProgramFolder.Path() / "_TempUpdate" / "_Main";
  // Waits for both halves of the hand-over, the replacer's start and the end of the panel, since
  // either alone could be seen halfway through.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Starts().empty() && FormRightAssistant == nullptr; }, 20000));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{Question});
  EXPECT_FALSE(TrayIcon()->isVisible());
  EXPECT_EQ(Starts(), std::vector<std::string>{"start " + Replacer.string() + " [MasterExeName=quillet]"});
  EXPECT_EQ(ReadFileBytes(Replacer.string()), "program 1.3.0");
  // The downloaded package is gone once its content has been unpacked; only the unpacked files
  // remain for the replacer.
  EXPECT_FALSE(fs::exists(ProgramFolder.Path() / "_TempUpdate" / "update.zip"));
}

TEST_F(UpdateGuiTest, TrayItemTellsWhenUpToDateAndPanelHasTheSameItem) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // The start-up check must be over first. A click during it would join that check and ask the
  // test server nothing.
  WaitUntilNoCheckRuns();
  UseServer();
  // Not newer than the running program, so the click brings an information box and no question.
  Server.Set(VersionPath, "[Version]\nVersion1=1.2.0\nVersion2=1.2.0\n");
  auto* Item = TrayMenu()->findChild<QAction*>(QStringLiteral("popUpdateSoftware"));
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->text(), QStringLiteral("升级软件"));
  Item->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.MessageBoxes().size() == 1u; }, 20000));
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Caption, "升级");
  EXPECT_EQ(Dialogs.MessageBoxes()[0].Flags, MsgBoxFlag::IconInformation);

  WaitUntilNoCheckRuns();
  auto* PanelItem = Panel()->findChild<QAction*>(QStringLiteral("MenuUpdateSoftware"));
  ASSERT_NE(PanelItem, nullptr);
  PanelItem->trigger();
  // The list of boxes keeps the earlier one, so the second item's answer makes it two.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Dialogs.MessageBoxes().size() == 2u; }, 20000));
}

TEST_F(UpdateGuiTest, TheMenuItemsCheckWhileTheWindowGoesOnAndOneCheckRunsAtATime) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  WaitUntilNoCheckRuns();
  UseServer();
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmHang);
  auto* Item = TrayMenu()->findChild<QAction*>(QStringLiteral("popUpdateSoftware"));
  ASSERT_NE(Item, nullptr);
  Item->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Waiting() == 1; }));
  ExpectDetectionWhileTheServerIsSilent();

  // Clicked again, in the tray and in the panel's help menu: the one check
  // goes on, nothing else is asked of the server.
  Item->trigger();
  Panel()->findChild<QAction*>(QStringLiteral("MenuUpdateSoftware"))->trigger();
  ExpectDetectionWhileTheServerIsSilent();
  // Three clicks were made, two by the tray item and one by the panel's, yet only the first led to
  // a request.
  EXPECT_EQ(VersionRequests(), 1u);
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());

  Exit();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Server.Waiting() == 0; }));
}

TEST_F(UpdateGuiTest, APagesUpdateRequestChecksWhileTheWindowGoesOn) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  WaitUntilNoCheckRuns();
  UseServer();
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmHang);
  // Calls the panel's handler directly, as if the page had finished loading; the updateaction
  // value in the query is what asks for the check.
  Panel()->PageFinished(QStringLiteral("http://127.0.0.1/bottom.aspx?updateaction=ask"), QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Waiting() == 1; }));
  ExpectDetectionWhileTheServerIsSilent();
  EXPECT_TRUE(Dialogs.MessageBoxes().empty());
}

TEST_F(UpdateGuiTest, AClickDuringTheSilentStartUpCheckIsToldItsOutcome) {
  UseServer();
  Server.Set(VersionPath, "", TLocalHttpServer::TMode::hmNotFound);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // Clicked straight after Start(), while the start-up check is still under way. The single
  // request and the single message below show that the click joined it and made its failure known.
  TrayMenu()->findChild<QAction*>(QStringLiteral("popUpdateSoftware"))->trigger();
  WaitUntilNoCheckRuns();
  EXPECT_EQ(VersionRequests(), 1u);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"网络连接失败，无法下载配置文件！"});
}

TEST_F(UpdateGuiTest, DownloadDialogShowsProgressAndEndsWithOk) {
  Server.Set("/slow.zip", std::string(300000, 'z'), TLocalHttpServer::TMode::hmSlow);
  const std::string Local = ProgramFolder.FilePath("_TempUpdate/update.zip");
  QString Seen;
  // Show() returns only when the dialog has ended, so everything that looks at the open window has
  // to be set up beforehand.
  WhenDialogOpens([&](QWidget* ADialog) {
    EXPECT_EQ(ADialog->windowTitle(), QStringLiteral("下载升级包"));
    EXPECT_EQ(ADialog->size(), QSize(430, 142));
    auto* Percent = ADialog->findChild<QLabel*>(QStringLiteral("lblPercent"));
    // The window keeps answering while the transfer runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Percent->isVisible(); }, 10000));
    Seen = Percent->text();
  });
  EXPECT_EQ(TDlgDownloadUpdateZipFile_UI::Show(Server.Url("/slow.zip"), Local), TPackageDownloadResult::pdOk);
  // An empty text fails here too, so this also proves that the callback ran and read the label.
  EXPECT_TRUE(Seen.endsWith(QLatin1Char('%'))) << Seen.toStdString();
  EXPECT_EQ(fs::file_size(Local), 300000u);
}

TEST_F(UpdateGuiTest, DownloadDialogClosedByTheAgentStopsAndLeavesNoFile) {
  Server.Set("/hang.zip", "", TLocalHttpServer::TMode::hmHang);
  const std::string Local = ProgramFolder.FilePath("_TempUpdate/update.zip");
  WhenDialogOpens([](QWidget* ADialog) { ADialog->close(); });
  EXPECT_EQ(TDlgDownloadUpdateZipFile_UI::Show(Server.Url("/hang.zip"), Local), TPackageDownloadResult::pdCancelled);
  EXPECT_FALSE(fs::exists(Local));
  // The transfer writes under the ".part" name, so an interrupted one must clear that away as
  // well.
  EXPECT_FALSE(fs::exists(Local + ".part"));

  // No answer was set for this path. The result has to differ from a cancelled download, though
  // neither leaves a file.
  EXPECT_EQ(TDlgDownloadUpdateZipFile_UI::Show(Server.Url("/missing.zip"), Local), TPackageDownloadResult::pdFailed);
  EXPECT_FALSE(fs::exists(Local));
}

TEST_F(UpdateGuiTest, PercentTextIsTruncated) {
  // An unknown total gives an empty text instead of a division by zero. 999 of 1000 is 99.9, cut
  // to 99%, so 100% appears only when everything has arrived.
  EXPECT_EQ(TDlgDownloadUpdateZipFile::PercentText(0, 0), QString());
  EXPECT_EQ(TDlgDownloadUpdateZipFile::PercentText(999, 1000), QStringLiteral("99%"));
  EXPECT_EQ(TDlgDownloadUpdateZipFile::PercentText(1000, 1000), QStringLiteral("100%"));
}

// A key named by the settings alone is no key: a replaced database cannot
// bring the release key of its own.
TEST_F(UpdateGuiTest, AKeyTheSettingsNameWithoutCertificateIsNotTrusted) {
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // The only difference from the accepted update above: same key, same package, but no
  // certificate.
  TrustTestKey(false);
  Exit();
  MainForm.reset();

  UseServer();
  Dialogs.ScriptAnswer(MsgBoxResult::Yes);
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  // The first message is the question, the second the refusal that follows the download.
  ASSERT_TRUE(QTest::qWaitFor([&] { return MessageTexts().size() == 2; }, 20000));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Question, "升级包下载不完整，请稍后再试！"}));
  WaitUntilNoCheckRuns();
  EXPECT_TRUE(Starts().empty());
  EXPECT_TRUE(Panel()->isVisible());
  // A refused package leaves nothing behind that a later replacer could install.
  EXPECT_FALSE(fs::exists(ProgramFolder.Path() / "_TempUpdate"));
}

// The program started as the replacer: its window waits, replaces the
// installed files and starts the new installed program.
TEST_F(UpdateGuiTest, ReplacerRoleReplacesAndRestarts) {
  const fs::path Install = ProgramFolder.Path() / "install";
  WriteFile(Install / "quillet", "program 1.2.0");
  WriteFile(Install / "libq.so", "library 1.2.0");
  WriteFile(Install / "_TempUpdate" / "_Main", "program 1.3.0");
  // The name in the package maps to the installed one: "_libq.so_" replaces "libq.so", while
  // "_Main" replaces the program itself.
  WriteFile(Install / "_TempUpdate" / "_libq.so_", "library 1.3.0");
  // The manifest the program checked when it unpacked the package.
  TUpdateManifest Manifest;
  Manifest.ProductName = TUpdateManifest::Product;
  Manifest.Version = "1.3.0";
  for (const char* Name : {"_Main", "_libq.so_"}) {
    const std::string Path = (Install / "_TempUpdate" / Name).string();
    // Size and hash are taken from the files just written, so the manifest must be built after
    // them and they must not change afterwards.
    Manifest.Files.push_back({Name, TUpdateManifest::InstallPathFor(Name), fs::file_size(Path), TSha256::OfFile(Path),
                              std::string(Name) == "_Main"});
  }
  WriteFile(Install / "_TempUpdate" / "manifest", Manifest.Text());

  TEntryOptions Entry;
  Entry.StartUp = Options();
  // Running from _TempUpdate, with the installed program's name as argument, is what makes this
  // start the replacer.
  Entry.StartUp.Location.ExeFilePath = (Install / "_TempUpdate" / "_Main").string();
  Entry.Arguments = {"MasterExeName=quillet"};
  QString Caption;
  WhenDialogOpens([&](QWidget*) {});
  // Armed before RunQuillet(), which returns only when the replacer has finished. If the window
  // isn't found, Caption stays empty and the comparison below fails.
  QTimer::singleShot(0, [&] {
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (Window->objectName() == QStringLiteral("DlgReplaceMaster")) {
        Caption = Window->windowTitle();
        EXPECT_EQ(Window->findChild<QLabel*>(QStringLiteral("lblNow"))->text(),
                  QStringLiteral("正在升级，请不要关闭软件..."));
      }
  });
  EXPECT_EQ(RunQuillet(Entry), 0);
  EXPECT_EQ(Caption, QStringLiteral("软件升级，请稍候..."));
  EXPECT_EQ(ReadFileBytes((Install / "quillet").string()), "program 1.3.0");
  EXPECT_EQ(ReadFileBytes((Install / "libq.so").string()), "library 1.3.0");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"恭喜，升级成功！按确定后打开新软件。"});
  EXPECT_EQ(Starts(), std::vector<std::string>{"start " + (Install / "quillet").string()});
  // The replacer takes no single-instance lock.
  EXPECT_NE(Desktop.TryLockSingleInstance("vtm_Quillet_exe"), nullptr);
}

}  // namespace
