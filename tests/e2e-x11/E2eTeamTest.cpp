// Two whole programs on one display following one private team server: the
// lead adds a reply to the team board through the panel's dialog; the
// agent's panel shows it without the agent doing anything, and its send
// button pastes it into the chat window.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "TeamDesk.h"
#include "X11Desktop.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zWindowSystem.h"
#include "platform/x11/zX11Platform.h"

using namespace x11e2e;
using teamdesk::TPerson;
using teamdesk::TTeam;
using teamdesk::TTeamTree;

namespace {

class E2eTeam : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GDesktop, nullptr);
    ASSERT_TRUE(GDesktop->Ok) << GDesktop->Why;
    if (!TFirebirdServer::Installed()) GTEST_SKIP() << "firebird3.0-server is not installed";
    // The programs' windows come and go while we walk the tree.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Platform = TX11Platform::Open();
    ASSERT_NE(Platform, nullptr);
    // Firebird reads its lock folder once per process and hands the setting
    // down to the programs we start: it must outlive the test's folders.
    static const TTempDir LockFolder;
    setenv("FIREBIRD_LOCK", LockFolder.Path().c_str(), 1);
    Server = std::make_unique<TFirebirdServer>();
    ASSERT_TRUE(Server->Running()) << Server->Problem();
    ASSERT_EQ(TTeam::Make(*Server, QUILLET_TEAM_TOOL, Folder.Path(), Board), "");
    Lead = std::make_unique<TPerson>(TTeam::LeadName, Folder.Path());
    Agent = std::make_unique<TPerson>(TTeam::AgentName, Folder.Path());
    ASSERT_TRUE(TTeam::Configure(*Lead, *Server, QUILLET_APP, false));
    ASSERT_TRUE(TTeam::Configure(*Agent, *Server, QUILLET_APP, true));
    // The programs open these files themselves.
    FbShutdownEngine();
  }
  void TearDown() override {
    Agent.reset();
    Lead.reset();
    if (Server) Server->Stop();
    Platform.reset();
  }

  // The person's program up, its panel free on the screen moved to AAt.
  void StartAndPlace(TPerson& APerson, teamdesk::TXY AAt) {
    ASSERT_TRUE(APerson.Start(QUILLET_APP));
    std::optional<Window> Panel;
    ASSERT_TRUE(teamdesk::WaitFor([&] { return (Panel = Screen.PanelOf(APerson.Pid())).has_value(); }))
        << APerson.Name() << "'s panel never showed";
    ASSERT_TRUE(Screen.MoveTo(*Panel, AAt)) << APerson.Name() << "'s panel did not move";
  }

  // Whether the chat window's log holds ALine from line AFrom on.
  static bool Logged(std::size_t AFrom, const std::string& ALine) {
    const auto All = Lines(ReadFile(GDesktop->LogPath));
    for (std::size_t I = AFrom; I < All.size(); ++I)
      if (All[I].rfind(ALine, 0) == 0) return true;
    return false;
  }

  TTempDir Folder;
  std::unique_ptr<TX11Platform> Platform;
  std::unique_ptr<TFirebirdServer> Server;
  std::unique_ptr<TPerson> Lead, Agent;
  std::int32_t Board = 0;
  teamdesk::TScreen Screen{GDesktop != nullptr ? GDesktop->Dpy : nullptr};
};

TEST_F(E2eTeam, ALeadsNewReplyShowsInTheAgentsPanelAndItsSendButtonPastesIt) {
  // Both panels free on the screen, apart: the lead's at the right edge,
  // the agent's at the left, where the lead's dialog does not cover it.
  ASSERT_NO_FATAL_FAILURE(StartAndPlace(*Lead, {1260, 40}));
  ASSERT_NO_FATAL_FAILURE(StartAndPlace(*Agent, {10, 40}));
  TTeamTree AgentTree, LeadTree;
  ASSERT_EQ(teamdesk::ChooseTeamBoard(Screen, Agent->Pid(), AgentTree), "");
  ASSERT_EQ(teamdesk::ChooseTeamBoard(Screen, Lead->Pid(), LeadTree), "");

  const std::string Text = "free shipping over 99";
  Clock::time_point Ok;
  ASSERT_EQ(teamdesk::AddReply(Screen, Lead->Pid(), LeadTree, 0, Text, Ok), "");
  ASSERT_TRUE(teamdesk::DialogClosed(Screen, Lead->Pid())) << "the add-reply dialog stayed open";

  // The agent's tree grows a reply row under the first: the pointer over
  // it brings up its send button.
  const auto ButtonOnSecondRow = [&](const TTeamTree& ATree) {
    return teamdesk::WaitFor([&, Wiggle = 0]() mutable {
      Screen.MovePointer({ATree.At.X + 120 + (++Wiggle % 2), ATree.At.Y + ATree.RowMiddle(1)});
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return Screen.RowsOf(ATree.Panel, 4, teamdesk::SendGreen).first == ATree.FirstRow + ATree.RowHeight;
    });
  };
  ASSERT_TRUE(ButtonOnSecondRow(AgentTree)) << "the lead's reply did not show in the agent's tree";
  const auto Shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Ok).count();
  // For the record only: bench/team-live.sh measures it.
  RecordProperty("ok_to_agent_ms", static_cast<int>(Shown));
  std::printf("lead's OK to the agent's tree: %lld ms\n", static_cast<long long>(Shown));

  // The agent goes to the chat window: the panel docks beside it, the team
  // board still chosen; the new row's send button pastes the lead's text
  // and sends it.
  const std::size_t From = Lines(ReadFile(GDesktop->LogPath)).size();
  const Window Chat = GDesktop->Windows.at("wechat-main");
  const TRect ChatRect = GDesktop->VisibleRect(Chat);
  TTeamTree Docked = AgentTree;
  ASSERT_TRUE(TX11Desktop::WaitFor([&] {
    Platform->DispatchEvents();
    if (TPlatform::Windows().GetForegroundWindow() != Chat) TPlatform::Windows().SetForegroundWindow(Chat);
    const std::optional<Window> Panel = Screen.PanelOf(Agent->Pid());
    if (!Panel) return false;
    const TRect Seen = GDesktop->VisibleRect(*Panel);
    Docked.Panel = *Panel;
    Docked.At = Screen.Origin(*Panel);
    return Seen.Left == ChatRect.Right + 8 && Seen.Top == ChatRect.Top + 6;
  })) << "the agent's panel did not dock";
  ASSERT_TRUE(ButtonOnSecondRow(Docked)) << "the docked panel lost the new row";
  Screen.Click({Docked.At.X + 12, Docked.At.Y + Docked.RowMiddle(1)});
  EXPECT_TRUE(TX11Desktop::WaitFor([&] { return Logged(From, "wechat-main\tkey\tReturn"); })) << "nothing was sent";
  EXPECT_TRUE(Logged(From, "wechat-main\tpaste\ttext\t" + fakemsg::Escape(Text) + "\t"))
      << "the chat window did not get the lead's text";

  EXPECT_EQ(Agent->Stop(), 0);
  EXPECT_EQ(Lead->Stop(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TDesktopEnvironment);
  return RUN_ALL_TESTS();
}
