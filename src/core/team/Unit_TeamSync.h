#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/db/zAnyParam.h"
#include "core/team/Unit_TeamServer.h"
#include "core/team/Unit_TeamStatus.h"

class TFbConnection;
class TFbEventWait;

// One row of a team table: its key and every column but the stamp.
struct TTeamRow {
  std::string Table;
  std::int32_t Key = 0;
  // The transaction that wrote it last: a lead's save names it, so that a
  // change made meanwhile by someone else is not overwritten unseen.
  double Stamp = 0;
  std::vector<std::pair<std::string, TAnyVariant>> Fields;
  const TAnyVariant* Field(const std::string& AName) const;
};

// What changed on the team server: rows put (new or changed) and rows
// removed (table, key).
struct TTeamChangeSet {
  std::vector<TTeamRow> Put;
  std::vector<std::pair<std::string, std::int32_t>> Removed;
  bool Empty() const { return Put.empty() && Removed.empty(); }
};

// What changed since AMark, read in one transaction: the oldest transaction
// still active is read first and becomes ANewMark, then every row and
// tombstone stamped at or after AMark. (The highest stamp seen would skip a
// transaction that commits behind a later one.) Throws TFbError.
TTeamChangeSet TeamChangesSince(TFbConnection& AServer, double AMark, double& ANewMark);

// The agent's copy of the team rows in an embedded file of its own beside
// the agent's database: the team boards show at once, and offline.
class TTeamCopy {
 public:
  // Its file in the agent's data folder.
  static constexpr const char* FileName = "team-copy.fdb";
  explicit TTeamCopy(std::string AFilePath);
  ~TTeamCopy();
  // Opens the file, made when missing. Throws TFbError.
  void Open();
  TTeamChangeSet LoadAll();
  double Mark();
  // When the copy was last in step with the server (local time), if ever.
  std::optional<TTeamClock> SyncedAt();
  // The changes and the new mark, in one transaction. Throws TFbError.
  void Apply(const TTeamChangeSet& AChanges, double ANewMark);

 private:
  std::string FFilePath;
  std::unique_ptr<TFbConnection> FConnection;
};

// Keeps the copy in step with the server on a thread of its own: the copy
// first, then catch-up, then a catch-up at every change event; offline, a
// new try every RetryEvery, with a catch-up after each reconnection (events
// posted meanwhile are lost). The listener is called on that thread.
class TTeamSync {
 public:
  class TListener {
   public:
    virtual ~TListener() = default;
    // The copy's rows, once, before anything reaches the server.
    virtual void TeamLoaded(const TTeamChangeSet&) {}
    virtual void TeamChanged(const TTeamChangeSet&) {}
    // Online or not; AProblem says why not in the team's words.
    virtual void TeamOnline(bool, const std::string& /*AProblem*/) {}
    // When the copy was last in step with the server: told after the
    // copy's rows, and after every catch-up.
    virtual void TeamCopyAt(const TTeamClock&) {}
    // Whether this login took the editor role (a lead): told before each
    // time it comes online.
    virtual void TeamEditor(bool) {}
  };

  TTeamSync(TTeamLogin ALogin, std::string ACopyPath, TListener& AListener);
  ~TTeamSync();
  TTeamSync(const TTeamSync&) = delete;
  TTeamSync& operator=(const TTeamSync&) = delete;

  std::chrono::milliseconds RetryEvery{3000};
  void Start();
  // Ends the thread. A server that does not answer is cut off after a
  // second rather than waited for.
  void Stop();

 private:
  void Run();
  // Catches up once; false when the connection failed.
  bool CatchUp(TFbConnection& AServer, TTeamCopy& ACopy);
  void Online(bool AOnline, const std::string& AProblem);
  bool Sleep(std::chrono::milliseconds ATime);

  TTeamLogin FLogin;
  std::string FCopyPath;
  TListener& FListener;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  TFbEventWait* FWaiting = nullptr;  // under FMutex
  TFbConnection* FServer = nullptr;  // under FMutex
  std::atomic<bool> FFinished{false};
  int FOnline = -1;
};
