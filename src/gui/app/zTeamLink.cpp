#include "gui/app/zTeamLink.h"

#include <QMetaObject>
#include <utility>

#include "core/platform/zPlatform.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/team/Unit_TeamAnnounce.h"
#include "core/team/Unit_TeamKnowledge.h"
#include "core/team/Unit_TeamPassword.h"
#include "core/team/Unit_TeamServer.h"
#include "gui/common/zQtText.h"
#include "gui/panel/FormRightAssistant_Unit.h"

TTeamLink::TTeamLink(const TSettingPart_Team& ASettings, const std::string& ADataPath, TFormRightAssistant& APanel)
    : FPanel(APanel), FCopyPath(ADataPath + TTeamCopy::FileName) {
  const std::string KeyPath = ADataPath + TTeamPassword::KeyFileName;
  const TSettingPart_Team Settings = ASettings;
  FStarter = std::thread([this, Settings, KeyPath] {
    const TTeamPassword Password(KeyPath, &TPlatform::System());
    const TTeamLogin Login = TeamLoginOf(Settings, Password.Reveal(Settings.PasswordToken).value_or(""));
    QMetaObject::invokeMethod(
        this, [this, Login] { StartSync(Login); }, Qt::QueuedConnection);
  });
}

TTeamLink::~TTeamLink() {
  if (FStarter.joinable()) FStarter.join();
  if (FSync) FSync->Stop();
}

void TTeamLink::StartSync(const TTeamLogin& ALogin) {
  TTeamSync::TListener& Listener = *this;
  FSync = std::make_unique<TTeamSync>(ALogin, FCopyPath, Listener);
  FSync->RetryEvery = RetryEvery;
  FSync->Start();
}

void TTeamLink::TeamLoaded(const TTeamChangeSet& AChanges) { TeamChanged(AChanges); }

void TTeamLink::TeamChanged(const TTeamChangeSet& AChanges) {
  QMetaObject::invokeMethod(
      this, [this, AChanges] { Take(AChanges); }, Qt::QueuedConnection);
}

void TTeamLink::TeamOnline(bool AOnline, const std::string&) {
  QMetaObject::invokeMethod(
      this,
      [this, AOnline] {
        FOnline = AOnline;
        ShowStatus();
      },
      Qt::QueuedConnection);
}

void TTeamLink::TeamCopyAt(const TTeamClock& AAt) {
  QMetaObject::invokeMethod(
      this,
      [this, AAt] {
        FCopyAt = AAt;
        ShowStatus();
      },
      Qt::QueuedConnection);
}

void TTeamLink::Take(const TTeamChangeSet& AChanges) {
  const TTeamChangeSet Taken = PutTeamRowsIntoLists(AChanges);
  AnnounceTeamChanges(Taken, FPanel.Changes());
}

void TTeamLink::ShowStatus() {
  if (!FOnline.has_value()) return;
  if (*FOnline && FCopyAt.has_value())
    FPanel.SetTeamStatus(Q(TeamSyncedText(*FCopyAt)));
  else if (!*FOnline)
    FPanel.SetTeamStatus(Q(TeamOfflineText(FCopyAt.has_value() ? &*FCopyAt : nullptr)));
}
