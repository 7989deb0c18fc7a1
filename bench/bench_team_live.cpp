// How soon a lead's new team reply shows in an agent's panel, on the two
// whole programs (run by bench/team-live.sh on an X display):
//   bench_team_live PROGRAM TEAM_TOOL ROUNDS
// A private Firebird server on 127.0.0.1, a lead's and an agent's program
// with their own data folders, both panels free on the screen with the team
// board chosen. Each round the lead adds a reply through the panel's dialog;
// the time runs from the click on OK to the agent's tree drawing the new
// row (its pixels change), read from the screen every millisecond; then
// the pointer over that row checks that it is the new reply's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TeamDesk.h"
#include "platform/x11/zX11Platform.h"

using namespace teamdesk;

namespace {

int Fail(const std::string& AWhy) {
  std::fprintf(stderr, "bench_team_live: %s\n", AWhy.c_str());
  return 1;
}

std::string Words(int ANumber) {
  static const char* Digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  std::string Text;
  for (const char C : std::to_string(ANumber)) Text += std::string(Text.empty() ? "" : " ") + Digits[C - '0'];
  return Text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: bench_team_live PROGRAM TEAM_TOOL ROUNDS");
  const std::string Program = argv[1];
  const std::string TeamTool = argv[2];
  const int Rounds = std::atoi(argv[3]);
  // The tree has room for about fifteen more rows.
  if (Rounds < 1 || Rounds > 15) return Fail("ROUNDS: 1 to 15");
  Display* Dpy = XOpenDisplay(nullptr);
  if (Dpy == nullptr) return Fail("no X display");
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::unique_ptr<TX11Platform> Platform = TX11Platform::Open();
  const TTempDir Folder;
  fs::create_directories(Folder.Path() / "lock");
  setenv("FIREBIRD_LOCK", (Folder.Path() / "lock").c_str(), 1);
  TFirebirdServer Server;
  if (!Server.Running()) return Fail(Server.Problem());
  std::int32_t Board = 0;
  if (const std::string Problem = TTeam::Make(Server, TeamTool, Folder.Path(), Board); !Problem.empty())
    return Fail(Problem);
  TPerson Lead(TTeam::LeadName, Folder.Path());
  TPerson Agent(TTeam::AgentName, Folder.Path());
  if (!TTeam::Configure(Lead, Server, Program, false) || !TTeam::Configure(Agent, Server, Program, true))
    return Fail("cannot prepare the data folders");
  FbShutdownEngine();

  const TScreen Desk(Dpy);
  for (auto [Person, At] : {std::pair<TPerson*, TXY>{&Lead, {1260, 40}}, {&Agent, {10, 40}}}) {
    std::optional<Window> Panel;
    if (!Person->Start(Program) || !WaitFor([&] { return (Panel = Desk.PanelOf(Person->Pid())).has_value(); }))
      return Fail(Person->Name() + "'s panel never showed");
    if (!Desk.MoveTo(*Panel, At)) return Fail(Person->Name() + "'s panel did not move");
  }
  TTeamTree AgentTree, LeadTree;
  if (const std::string Problem = ChooseTeamBoard(Desk, Agent.Pid(), AgentTree); !Problem.empty())
    return Fail("agent: " + Problem);
  if (const std::string Problem = ChooseTeamBoard(Desk, Lead.Pid(), LeadTree); !Problem.empty())
    return Fail("lead: " + Problem);

  std::vector<double> Ms;
  for (int Round = 0; Round < Rounds; ++Round) {
    // The row the new reply takes: below the folder's replies so far.
    const int Top = AgentTree.FirstRow + (Round + 1) * AgentTree.RowHeight;
    const auto Row = [&] { return Desk.Band(AgentTree.Panel, 20, Top, 200, AgentTree.RowHeight); };
    const std::vector<unsigned long> Before = Row();
    Clock::time_point Ok;
    if (const std::string Problem = AddReply(Desk, Lead.Pid(), LeadTree, Round, "reply " + Words(Round), Ok);
        !Problem.empty())
      return Fail("round " + std::to_string(Round) + ": " + Problem);
    Clock::time_point Shown{};
    const auto Deadline = Ok + std::chrono::seconds(10);
    while (Clock::now() < Deadline) {
      if (Row() != Before) {
        Shown = Clock::now();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (Shown == Clock::time_point{}) return Fail("round " + std::to_string(Round) + ": the row never showed");
    if (!DialogClosed(Desk, Lead.Pid())) return Fail("the dialog stayed open");
    // What changed is the new reply's row: the pointer over it brings up its
    // send button there.
    if (!WaitFor([&, Wiggle = 0]() mutable {
          Desk.MovePointer({AgentTree.At.X + 120 + (++Wiggle % 2), AgentTree.At.Y + AgentTree.RowMiddle(Round + 1)});
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return Desk.RowsOf(AgentTree.Panel, 4, SendGreen).first == Top;
        }))
      return Fail("round " + std::to_string(Round) + ": the change was not the new reply's row");
    Ms.push_back(std::chrono::duration<double, std::milli>(Shown - Ok).count());
    std::printf("round %d: %.1f ms\n", Round + 1, Ms.back());
  }
  std::vector<double> Sorted = Ms;
  std::sort(Sorted.begin(), Sorted.end());
  const double Median = Sorted.size() % 2 == 1 ? Sorted[Sorted.size() / 2]
                                               : (Sorted[Sorted.size() / 2 - 1] + Sorted[Sorted.size() / 2]) / 2;
  std::printf("lead's OK to the agent's tree: median %.1f ms, min %.1f, max %.1f over %zu rounds\n", Median,
              Sorted.front(), Sorted.back(), Sorted.size());
  const int Lead0 = Lead.Stop();
  const int Agent0 = Agent.Stop();
  Server.Stop();
  XCloseDisplay(Dpy);
  return Lead0 == 0 && Agent0 == 0 ? 0 : Fail("a program did not end cleanly");
}
