#pragma once
#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/team/Unit_TeamStatus.h"
#include "core/team/Unit_TeamSync.h"

class TFormRightAssistant;
class TSettingPart_Team;

// The team boards in the panel: the sync keeps the local copy in step with
// the team server on its own thread; what it brings is put into the
// knowledge lists and told to the panel on the GUI thread, and the panel's
// status line says whether the boards are live or the copy's.
class TTeamLink final : public QObject, private TTeamSync::TListener {
 public:
  // ADataPath: the agent's data folder, with its trailing separator.
  TTeamLink(const TSettingPart_Team& ASettings, const std::string& ADataPath, TFormRightAssistant& APanel);
  // The sync ends before anything it talks to goes.
  ~TTeamLink() override;
  TTeamLink(const TTeamLink&) = delete;
  TTeamLink& operator=(const TTeamLink&) = delete;

  // How long the sync waits before it tries an unreachable server again.
  std::chrono::milliseconds RetryEvery{3000};

 private:
  void TeamLoaded(const TTeamChangeSet& AChanges) override;
  void TeamChanged(const TTeamChangeSet& AChanges) override;
  void TeamOnline(bool AOnline, const std::string& AProblem) override;
  void TeamCopyAt(const TTeamClock& AAt) override;
  // On the GUI thread.
  void Take(const TTeamChangeSet& AChanges);
  void StartSync(const TTeamLogin& ALogin);
  void ShowStatus();

  TFormRightAssistant& FPanel;
  std::string FCopyPath;
  std::unique_ptr<TTeamSync> FSync;
  // Reveals the password (the secret store may make it wait) off the GUI thread.
  std::thread FStarter;
  std::optional<bool> FOnline;
  // When the copy was last in step with the server.
  std::optional<TTeamClock> FCopyAt;
};
