// The team server's figures on one machine (a private Firebird server on
// 127.0.0.1, as the tests start it):
//   commit -> agent's catch-up done (median, p90), event delivery to 200
//   subscribed agents (last one), full read of 10,000 replies, changes since
//   a mark (10 of 10,000), offline start from the local copy.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/db/DmDB_Unit.h"
#include "core/db/zFbClient.h"
#include "core/db/zFbEvents.h"
#include "core/db/zFbSession.h"
#include "core/team/Unit_TeamAdmin.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/team/Unit_TeamSync.h"
#include "support/FirebirdServer.h"
#include "support/TempDir.h"

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::duration ADuration) { return std::chrono::duration<double, std::milli>(ADuration).count(); }

double Percentile(std::vector<double> AValues, double AShare) {
  std::sort(AValues.begin(), AValues.end());
  return AValues[std::min(AValues.size() - 1, static_cast<std::size_t>(AShare * static_cast<double>(AValues.size())))];
}

// Collects the callbacks of TTeamSync for main. The fields are public because main locks Mutex
// itself, waits on Changed and reads the counters under that lock.
class TWaiter : public TTeamSync::TListener {
 public:
  void TeamChanged(const TTeamChangeSet&) override {
    std::lock_guard<std::mutex> Lock(Mutex);
    ++Changes;
    // Stamped under the same lock that raises Changes, so whoever sees the new count also sees its
    // time.
    At = TClock::now();
    Changed.notify_all();
  }
  void TeamOnline(bool AOnline, const std::string&) override {
    std::lock_guard<std::mutex> Lock(Mutex);
    Online = AOnline;
    Changed.notify_all();
  }
  std::mutex Mutex;
  std::condition_variable Changed;
  int Changes = 0;
  bool Online = false;
  TClock::time_point At;
};

}  // namespace

int main() {
  int Code = 0;
  {
    TFirebirdServer Server;
    if (!Server.Running()) {
      std::cerr << Server.Problem() << "\n";
      return 1;
    }
    TTeamLogin Admin;
    Admin.Host = Server.Host();
    Admin.Port = Server.Port();
    Admin.Database = Server.DatabasePath("team");
    Admin.User = "SYSDBA";
    Admin.Password = Server.SysdbaPassword();
    TTeamAdmin Tool(Admin);
    // Each call answers with a problem text, empty on success. The || stops at the first failure,
    // so no user is added after a failed Init.
    if (!Tool.Init().empty() || !Tool.AddUser("lena", "secret1", true).empty() ||
        !Tool.AddUser("anna", "secret1", false).empty()) {
      std::cerr << "cannot prepare the team database\n";
      return 1;
    }
    TTeamLogin Lead = Admin;
    Lead.User = "lena";
    Lead.Password = "secret1";
    Lead.Role = TTeamSchema::EditorRole;
    // Copied from Admin rather than from Lead, so the editor role is not carried over.
    TTeamLogin Agent = Admin;
    Agent.User = "anna";
    Agent.Password = "secret1";
    TFbConnection LeadConnection;
    Lead.Apply(LeadConnection);
    LeadConnection.Open();
    TFbSession LeadSession(LeadConnection);

    // Commit -> the agent's copy caught up.
    TTempDir Files;
    {
      // Declared before Sync and so destroyed after it; the callbacks need this mutex for as long
      // as Sync can call them.
      TWaiter Waiter;
      TTeamSync Sync(Agent, Files.FilePath("copy.fdb"), Waiter);
      Sync.Start();
      {
        std::unique_lock<std::mutex> Lock(Waiter.Mutex);
        // The predicate is tested before sleeping, so an Online set before this line is not
        // missed.
        Waiter.Changed.wait_for(Lock, std::chrono::seconds(30), [&] { return Waiter.Online; });
      }
      std::vector<double> Latencies;
      for (int I = 1; I <= 50; ++I) {
        int Before = 0;
        {
          // The count is read before the commit. If it is 7 and the callback raises it to 8 before
          // the wait below begins, the predicate already holds and the wait returns at once.
          std::lock_guard<std::mutex> Lock(Waiter.Mutex);
          Before = Waiter.Changes;
        }
        LeadSession.Run("INSERT INTO T_BOARD (BOARDID, BOARDNAME) VALUES (" + std::to_string(I) + ", 'b')");
        // Taken after Run has returned, so the time of the statement itself is not part of the
        // latency.
        const TClock::time_point Committed = TClock::now();
        std::unique_lock<std::mutex> Lock(Waiter.Mutex);
        Waiter.Changed.wait_for(Lock, std::chrono::seconds(10), [&] { return Waiter.Changes > Before; });
        Latencies.push_back(Ms(Waiter.At - Committed));
      }
      std::cout << "commit -> agent caught up: median " << Percentile(Latencies, 0.5) << " ms, p90 "
                << Percentile(Latencies, 0.9) << " ms (50 commits; target <= 20 ms median)\n";
    }

    // 200 agents, each with a connection and a waiting request.
    {
      constexpr int Agents = 200;
      std::vector<std::unique_ptr<TFbConnection>> Connections;
      // Declared after Connections, so the waits are destroyed before the connections they were
      // made on. The unique_ptr keeps each connection at its address while the vector grows.
      std::vector<std::unique_ptr<TFbEventWait>> Waits;
      for (int I = 0; I < Agents; ++I) {
        Connections.push_back(std::make_unique<TFbConnection>());
        Agent.Apply(*Connections.back());
        Connections.back()->Open();
        Waits.push_back(std::make_unique<TFbEventWait>(*Connections.back(), TTeamSchema::ChangeEvent));
        Waits.back()->Start();
        Waits.back()->Wait(std::chrono::milliseconds(0));  // the baseline
      }
      std::vector<double> Lasts;
      for (int Round = 0; Round < 5; ++Round) {
        // One slot for each agent. A thread writes only its own slot and main reads them after the
        // joins, so no lock is needed.
        std::vector<TClock::time_point> Seen(Agents);
        std::vector<std::thread> Threads;
        TClock::time_point Committed;
        for (int I = 0; I < Agents; ++I)
          Threads.emplace_back([&, I] {
            if (Waits[I]->Wait(std::chrono::seconds(20)) == TFbEventWait::TOutcome::eoPosted) Seen[I] = TClock::now();
          });
        // Gives the threads time to enter Wait before the commit. It is a pause, not a handshake.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        LeadSession.Run("UPDATE T_BOARD SET BOARDNAME = 'r" + std::to_string(Round) + "' WHERE BOARDID = 1");
        Committed = TClock::now();
        for (std::thread& Thread : Threads) Thread.join();
        // The latest stamp counts: the round lasts until the slowest agent has its event.
        Lasts.push_back(Ms(*std::max_element(Seen.begin(), Seen.end()) - Committed));
      }
      std::cout << "200 agents, last callback: median " << Percentile(Lasts, 0.5)
                << " ms (5 rounds; target <= 100 ms)\n";
    }

    // 20 boards, 200 folders, 10,000 replies.
    LeadSession.Begin();
    // The board number is 1 + F % 20: folder 19 goes to board 20 and folder 20 to board 1, ten
    // folders to a board. These boards exist from the 50 inserts of the first measurement.
    for (int F = 1; F <= 200; ++F)
      LeadSession.Run("INSERT INTO T_FOLDER (FOLDERID, BOARDID, FOLDERNAME) VALUES (" + std::to_string(F) + ", " +
                      std::to_string(1 + F % 20) + ", 'folder')");
    // Likewise reply 199 goes to folder 200 and reply 200 to folder 1, which makes 50 replies to a
    // folder.
    for (int K = 1; K <= 10000; ++K)
      LeadSession.Run("INSERT INTO T_KNOWLEDGE (KNOWLEDGEID, FOLDERID, CONTENTTYPE, PHRASE) VALUES (" +
                      std::to_string(K) + ", " + std::to_string(1 + K % 200) + ", 0, '您好，这是第" +
                      std::to_string(K) + "条回复，感谢您的耐心等待。')");
    LeadSession.Commit();
    TFbConnection AgentConnection;
    Agent.Apply(AgentConnection);
    AgentConnection.Open();
    double Mark = 0;
    TClock::time_point Start = TClock::now();
    const TTeamChangeSet All = TeamChangesSince(AgentConnection, 0, Mark);
    std::cout << "full read of " << All.Put.size() << " rows: " << Ms(TClock::now() - Start) << " ms\n";
    TTeamCopy Copy(Files.FilePath("big-copy.fdb"));
    Copy.Open();
    Copy.Apply(All, Mark);
    // The factor spreads the updates over the table: 977, 1954 and so on to 9770, ten different
    // rows, all within the 10,000.
    for (int K = 1; K <= 10; ++K)
      LeadSession.Run("UPDATE T_KNOWLEDGE SET PHRASE = 'changed' WHERE KNOWLEDGEID = " + std::to_string(K * 977));
    Start = TClock::now();
    // Mark is both the point to read from and the variable handed over for the new mark, which
    // Apply then gets with the rows.
    const TTeamChangeSet Ten = TeamChangesSince(AgentConnection, Mark, Mark);
    const double Since = Ms(TClock::now() - Start);
    Start = TClock::now();
    Copy.Apply(Ten, Mark);
    std::cout << "changes since the mark (" << Ten.Put.size() << " rows of 10,000): " << Since << " ms, applied in "
              << Ms(TClock::now() - Start) << " ms (target <= 20 ms)\n";
    Start = TClock::now();
    // A second object on the file that Copy filled. Creating it, opening it and loading all rows
    // are inside the measured time.
    TTeamCopy Offline(Files.FilePath("big-copy.fdb"));
    Offline.Open();
    const std::size_t Rows = Offline.LoadAll().Put.size();
    std::cout << "offline start from the copy (" << Rows << " rows): " << Ms(TClock::now() - Start)
              << " ms (target <= 100 ms)\n";
  }
  // Comes after the block, whose end has destroyed the connections, the copies and the server
  // object.
  FbShutdownEngine();
  return Code;
}
