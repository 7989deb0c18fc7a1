#pragma once
#include <QObject>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/data/Unit_TeamStore.h"
#include "core/team/Unit_TeamStatus.h"
#include "core/team/Unit_TeamSync.h"

class TFbConnection;
class TFormRightAssistant;
class TSettingPart_Team;

// The team boards in the panel: the sync keeps the local copy in step with
// the team server on its own thread; what it brings is put into the
// knowledge lists and told to the panel on the GUI thread, and the panel's
// status line says whether the boards are live or the copy's. For a lead
// online it is also where edits of team rows go: each write waits for the
// server off the GUI thread, checked against the row the lead saw.
class TTeamLink final : public QObject, public TTeamStore, private TTeamSync::TListener {
 public:
  // ADataPath: the agent's data folder, with its trailing separator.
  TTeamLink(const TSettingPart_Team& ASettings, const std::string& ADataPath, TFormRightAssistant& APanel);
  // The sync ends before anything it talks to goes.
  ~TTeamLink() override;
  TTeamLink(const TTeamLink&) = delete;
  TTeamLink& operator=(const TTeamLink&) = delete;

  // How long the sync waits before it tries an unreachable server again.
  std::chrono::milliseconds RetryEvery{3000};

  // TTeamStore
  std::string WhyNot() const override;
  std::int32_t Insert(const std::string& ATable, const TFields& AFields) override;
  bool Update(const std::string& ATable, std::int32_t AKey, const TFields& AFields) override;
  bool Delete(const std::string& ATable, std::int32_t AKey) override;

 private:
  void TeamLoaded(const TTeamChangeSet& AChanges) override;
  void TeamChanged(const TTeamChangeSet& AChanges) override;
  void TeamOnline(bool AOnline, const std::string& AProblem) override;
  void TeamCopyAt(const TTeamClock& AAt) override;
  void TeamEditor(bool AEditor) override;
  // On the GUI thread.
  void Take(const TTeamChangeSet& AChanges);
  void StartSync(const TTeamLogin& ALogin);
  void ShowStatus();
  // Runs AWrite with the writer's connection (opened when needed) off the
  // GUI thread; a failure to connect becomes the outcome, and so does the
  // program's exit meanwhile (an outcome without a problem).
  template <class F>
  auto OnWriter(F AWrite);
  // An update or delete checked against the row the lead saw; when someone
  // changed it meanwhile the lead chooses, and AWrite runs again.
  template <class F>
  bool CheckedWrite(const std::string& ATable, std::int32_t AKey, F AWrite, const TFields* ANew);
  // The server's row after a write: its stamp kept, and into the lists.
  void Confirmed(const std::optional<TTeamRow>& ARow, const std::string& ATable, std::int32_t AKey);
  double StampOf(const std::string& ATable, std::int32_t AKey) const;

  TFormRightAssistant& FPanel;
  std::string FCopyPath;
  std::unique_ptr<TTeamSync> FSync;
  // Reveals the password (the secret store may make it wait) off the GUI thread.
  std::thread FStarter;
  std::optional<TTeamLogin> FLogin;
  std::optional<bool> FOnline;
  // Whether the login is a lead's, once the server said so.
  std::optional<bool> FEditor;
  bool FWriting = false;
  // While a lead's command writes, catch-ups wait: the command puts its own
  // row into the lists (or its old one back) first.
  class TCommandScope;
  int FCommands = 0;
  std::vector<TTeamChangeSet> FDeferred;
  // When the copy was last in step with the server.
  std::optional<TTeamClock> FCopyAt;
  // The stamp of every team row as the lead last saw it.
  std::map<std::pair<std::string, std::int32_t>, double> FStamps;
  // The lead's own connection for writes, used off the GUI thread only. A
  // write the exit gave up keeps it until it ends.
  std::shared_ptr<TFbConnection> FWriter;
};
