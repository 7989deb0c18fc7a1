// Agents follow the team server: the copy, catch-up at every event, commits
// out of order, a server that dies and comes back, an offline start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "TeamServerFixture.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zFbSession.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/team/Unit_TeamSync.h"
#include "support/TempDir.h"

namespace {

// What the sync engine told, as it told it (on its own thread).
class TRecorder : public TTeamSync::TListener {
 public:
  // Keeps the latest full set and counts the calls, so a test can tell a load of nothing from no
  // load at all.
  void TeamLoaded(const TTeamChangeSet& AAll) override {
    std::lock_guard<std::mutex> Lock(FMutex);
    Loaded = AAll;
    ++LoadedCount;
    FChanged.notify_all();
  }
  void TeamChanged(const TTeamChangeSet& AChanges) override {
    std::lock_guard<std::mutex> Lock(FMutex);
    // A stored row 1 of T_BOARD becomes "T_BOARD:1", a removed reply 7 becomes "-T_KNOWLEDGE:7".
    // The list is not emptied between calls, so Saw also finds what arrived before it was asked.
    for (const TTeamRow& Row : AChanges.Put) Phrases.push_back(Row.Table + ":" + std::to_string(Row.Key));
    for (const auto& [Table, Key] : AChanges.Removed) Phrases.push_back("-" + Table + ":" + std::to_string(Key));
    FChanged.notify_all();
  }
  // Holds the latest state, not a history. Online starts false, so a test that waits for a loss
  // must first have waited for true.
  void TeamOnline(bool AOnline, const std::string& AProblem) override {
    std::lock_guard<std::mutex> Lock(FMutex);
    Online = AOnline;
    Problem = AProblem;
    FChanged.notify_all();
  }
  // Waits (at most 30 s) until APredicate holds under the lock.
  template <class F>
  bool WaitFor(F APredicate) {
    // The predicate is checked before the first sleep, so a callback that came earlier is not
    // missed; on a timeout the result is the predicate's last value.
    std::unique_lock<std::mutex> Lock(FMutex);
    return FChanged.wait_for(Lock, std::chrono::seconds(30), APredicate);
  }
  bool Saw(const std::string& AEntry) {
    return WaitFor([&] { return std::find(Phrases.begin(), Phrases.end(), AEntry) != Phrases.end(); });
  }

  TTeamChangeSet Loaded;
  int LoadedCount = 0;
  std::vector<std::string> Phrases;
  bool Online = false;
  std::string Problem;

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
};

class TeamSyncTest : public TTeamServerFixture {
 protected:
  void SetUp() override {
    TTeamServerFixture::SetUp();
    // A skip or a fatal failure in the base returns only from the base's SetUp. Without this check
    // the login below would use a Server that is still null after a skip.
    if (IsSkipped() || HasFatalFailure()) return;
    Lead.emplace_back(std::make_unique<TFbConnection>());
    Login("lena", "secret1", TTeamSchema::EditorRole).Apply(*Lead.back());
    Lead.back()->Open();
  }
  // Needs a connection in Lead, so a test that clears it must add a new one first. There is no
  // Begin here: the tests count on the row being committed on return.
  void Write(const std::string& ASql) { TFbSession(*Lead.front()).Run(ASql); }
  std::string CopyPath() const { return Files.FilePath("team-copy.fdb"); }

  // Members go in reverse order, the base's last: the lead's connection, then the folder, then
  // Server. The connection is thus closed while the server object still exists.
  TTempDir Files;
  std::vector<std::unique_ptr<TFbConnection>> Lead;
};

TEST_F(TeamSyncTest, ALeadsCommitReachesTheAgentsCopyAtOnce) {
  Write("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (1, '售后')");
  // Declared before Sync and so destroyed after it, because the engine's thread calls into the
  // recorder.
  TRecorder Recorder;
  TTeamSync Sync(Login("anna", "secret1"), CopyPath(), Recorder);
  Sync.Start();
  ASSERT_TRUE(Recorder.Saw("T_BOARD:1"));
  ASSERT_TRUE(Recorder.WaitFor([&] { return Recorder.Online; }));

  // Taken before the write, so the figure includes the insert itself. It is printed, not checked.
  const auto Committed = std::chrono::steady_clock::now();
  Write("INSERT INTO T_KNOWLEDGE (KNOWLEDGEID, FOLDERID, PHRASE) VALUES (7, 0, '三天内发货')");
  ASSERT_TRUE(Recorder.Saw("T_KNOWLEDGE:7"));
  const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Committed).count();
  Write("DELETE FROM T_KNOWLEDGE WHERE KNOWLEDGEID = 7");
  ASSERT_TRUE(Recorder.Saw("-T_KNOWLEDGE:7"));
  Sync.Stop();
  std::cout << "[ figures  ] commit to the agent's copy: " << Ms << " ms\n";

  // The copy holds what the server holds.
  TTeamCopy Copy(CopyPath());
  Copy.Open();
  const TTeamChangeSet All = Copy.LoadAll();
  ASSERT_EQ(All.Put.size(), 2u);  // the board and the system row
  EXPECT_EQ(All.Put[0].Field("BOARDNAME")->AsString(), "售后");
}

// A transaction that began first but commits last is not skipped.
TEST_F(TeamSyncTest, ACommitBehindALaterOneIsNotSkipped) {
  TFbConnection Early;
  Login("lena", "secret1", TTeamSchema::EditorRole).Apply(Early);
  Early.Open();
  TFbConnection Agent;
  Login("anna", "secret1").Apply(Agent);
  Agent.Open();

  TFbSession Slow(Early);
  Slow.Begin();
  // Say this transaction is number 10 and the one in Write is 11: the first read sees row 2 alone,
  // and its mark must not pass 10, or row 1, stamped 10, would stay behind it for good.
  Slow.Run("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (1, 'slow')");
  Write("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (2, 'fast')");

  double Mark = 0;
  TTeamChangeSet First = TeamChangesSince(Agent, 0, Mark);
  std::vector<std::int32_t> Keys;
  for (const TTeamRow& Row : First.Put)
    if (Row.Table == "T_BOARD") Keys.push_back(Row.Key);
  EXPECT_EQ(Keys, std::vector<std::int32_t>{2});
  Slow.Commit();
  const TTeamChangeSet Second = TeamChangesSince(Agent, Mark, Mark);
  Keys.clear();
  for (const TTeamRow& Row : Second.Put)
    if (Row.Table == "T_BOARD") Keys.push_back(Row.Key);
  // Rows stamped since the oldest transaction then active come again; the
  // late one is among them.
  EXPECT_NE(std::find(Keys.begin(), Keys.end(), 1), Keys.end());
}

TEST_F(TeamSyncTest, AServerThatDiesAndComesBackIsCaughtUpWith) {
  TRecorder Recorder;
  TTeamSync Sync(Login("anna", "secret1"), CopyPath(), Recorder);
  Sync.RetryEvery = std::chrono::milliseconds(200);
  Sync.Start();
  ASSERT_TRUE(Recorder.WaitFor([&] { return Recorder.Online; }));

  // The old connection would not outlive the server, and Write uses the front one, which has to be
  // the new one added below.
  Lead.clear();
  Server->Kill();
  ASSERT_TRUE(Recorder.WaitFor([&] { return !Recorder.Online; }));
  EXPECT_FALSE(Recorder.Problem.empty());
  ASSERT_TRUE(Server->Start());
  // Written before the agent is back: its event is lost, the catch-up is not.
  Lead.emplace_back(std::make_unique<TFbConnection>());
  Login("lena", "secret1", TTeamSchema::EditorRole).Apply(*Lead.back());
  Lead.back()->Open();
  Write("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (3, 'meanwhile')");
  ASSERT_TRUE(Recorder.Saw("T_BOARD:3"));
  EXPECT_TRUE(Recorder.WaitFor([&] { return Recorder.Online; }));
  // And events flow again after the reconnection.
  Write("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (4, 'after')");
  EXPECT_TRUE(Recorder.Saw("T_BOARD:4"));
}

TEST_F(TeamSyncTest, AnOfflineStartShowsTheCopyAtOnce) {
  Write("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (5, '常用')");
  {
    // The first sync fills the copy. Leaving the block destroys it, so the second one has the same
    // file to itself.
    TRecorder Recorder;
    TTeamSync Sync(Login("anna", "secret1"), CopyPath(), Recorder);
    Sync.Start();
    ASSERT_TRUE(Recorder.Saw("T_BOARD:5"));
  }
  Lead.clear();
  Server->Stop();
  TRecorder Recorder;
  TTeamSync Sync(Login("anna", "secret1"), CopyPath(), Recorder);
  Sync.Start();
  // A new recorder counts from 0, and with the server stopped the board can only come from the
  // file.
  ASSERT_TRUE(Recorder.WaitFor([&] { return Recorder.LoadedCount == 1; }));
  bool Found = false;
  for (const TTeamRow& Row : Recorder.Loaded.Put) Found = Found || (Row.Table == "T_BOARD" && Row.Key == 5);
  EXPECT_TRUE(Found);
  // Online is false from the start, so the problem's text is what proves that a connection was
  // tried and failed.
  ASSERT_TRUE(Recorder.WaitFor([&] { return !Recorder.Problem.empty(); }));
  EXPECT_FALSE(Recorder.Online);
  EXPECT_EQ(Recorder.Problem, TeamText::Format(TeamText::NotReachable, "127.0.0.1/" + std::to_string(Server->Port())));
}

}  // namespace

namespace {

// Firebird has no statement timeout: a frozen server must not hold the
// program's exit.
TEST_F(TeamSyncTest, StoppingNeverWaitsOnAFrozenServer) {
  TRecorder Recorder;
  TTeamSync Sync(Login("anna", "secret1"), CopyPath(), Recorder);
  Sync.Start();
  ASSERT_TRUE(Recorder.WaitFor([&] { return Recorder.Online; }));
  Server->Pause();
  const auto Started = std::chrono::steady_clock::now();
  auto Stopping = std::async(std::launch::async, [&] { Sync.Stop(); });
  const bool Ended = Stopping.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
  // Resumed before the assert: a failing assert returns, and the future's destructor then waits
  // for the stop, which a server still frozen could hold up.
  Server->Resume();
  ASSERT_TRUE(Ended) << "the stop still waits on a frozen server";
  std::cout << "[ figures  ] stopped beside a frozen server in " << Seconds << " s\n";
}

}  // namespace
