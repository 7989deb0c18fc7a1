/*
 * Shows the team server's login fields and tries them out on request. Display fills the fields
 * from the settings, Values() reads them back, and TestConnection checks what stands in the fields
 * at that moment, saved or not. The check runs off the GUI thread on copies, and its answer comes
 * back into the label that TestResult() reads.
 */
#include "gui/settings/FrameTeamSetting_Unit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app/Unit_App.h"
#include "core/app/zVarMan.h"
#include "core/platform/zPlatform.h"
#include "core/settings/Unit_SettingField.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/team/Unit_TeamPassword.h"
#include "gui/common/zOffGuiThread.h"
#include "gui/common/zQtText.h"

TFrameTeamSetting::TFrameTeamSetting(QWidget* AParent)
    : TFrameBaseSetting(AParent),
      edtHost(new QLineEdit(this)),
      spnPort(new QSpinBox(this)),
      edtDatabase(new QLineEdit(this)),
      edtUser(new QLineEdit(this)),
      edtPassword(new QLineEdit(this)),
      btnTest(new QPushButton(QStringLiteral("测试连接"), this)),
      lblTestResult(new QLabel(this)) {
  setObjectName(QStringLiteral("frmTeam"));
  edtHost->setObjectName(QStringLiteral("edtTeamHost"));
  spnPort->setObjectName(QStringLiteral("spnTeamPort"));
  edtDatabase->setObjectName(QStringLiteral("edtTeamDatabase"));
  edtUser->setObjectName(QStringLiteral("edtTeamUser"));
  edtPassword->setObjectName(QStringLiteral("edtTeamPassword"));
  btnTest->setObjectName(QStringLiteral("btnTeamTest"));
  lblTestResult->setObjectName(QStringLiteral("lblTeamTestResult"));
  // The range has to come before the value: a spin box starts with a maximum of 99 and would cut
  // 3050 down to that. It also keeps Values() from returning a port outside 1 to 65535.
  spnPort->setRange(1, 65535);
  spnPort->setValue(3050);
  edtHost->setPlaceholderText(QStringLiteral("服务器地址，例如 192.168.1.10"));
  edtDatabase->setPlaceholderText(QStringLiteral("数据库路径或别名"));
  edtPassword->setEchoMode(QLineEdit::Password);
  lblTestResult->setWordWrap(true);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(32, 20, 32, 12);
  auto* Note =
      new QLabel(QStringLiteral("团队回复由组长在团队服务器上维护，所有客服共享。不用团队回复时服务器留空。"), this);
  Note->setWordWrap(true);
  Layout->addWidget(Note);
  auto* Form = new QFormLayout();
  Form->setContentsMargins(0, 12, 0, 12);
  Form->addRow(QStringLiteral("服务器："), edtHost);
  Form->addRow(QStringLiteral("端口："), spnPort);
  Form->addRow(QStringLiteral("数据库："), edtDatabase);
  Form->addRow(QStringLiteral("用户名："), edtUser);
  Form->addRow(QStringLiteral("密码："), edtPassword);
  Layout->addLayout(Form);
  auto* TestRow = new QHBoxLayout();
  TestRow->addWidget(btnTest);
  TestRow->addWidget(lblTestResult, 1);
  Layout->addLayout(TestRow);
  Layout->addStretch(1);

  connect(btnTest, &QPushButton::clicked, this, &TFrameTeamSetting::TestConnection);
}

void TFrameTeamSetting::Display(const TSettingField& ASetting) {
  const TTeamSettings::TValues V = TTeamSettings::ValuesOf(ASetting);
  edtHost->setText(Q(V.Host));
  spnPort->setValue(V.Port);
  edtDatabase->setText(Q(V.Database));
  edtUser->setText(Q(V.User));
  // The saved password is not put into the field. Clearing also drops what was typed before, and
  // the placeholder alone tells that a password is stored.
  edtPassword->clear();
  edtPassword->setPlaceholderText(ASetting.Team->PasswordToken.empty() ? QString()
                                                                       : QStringLiteral("已保存，不修改请留空"));
}

TTeamSettings::TValues TFrameTeamSetting::Values() const {
  // The list fills TValues by position, so it must follow the order of that struct's fields. An
  // empty password text stands for an unchanged one, as the placeholder promises the user.
  return {U(edtHost->text()), spnPort->value(), U(edtDatabase->text()), U(edtUser->text()), U(edtPassword->text())};
}

QString TFrameTeamSetting::TestResult() const { return lblTestResult->text(); }

void TFrameTeamSetting::TestConnection() {
  const TSettingField* Setting = FindActiveSetting();
  if (Setting == nullptr || App == nullptr) return;
  // The button stays off until the answer is in, so a second click cannot start another test
  // meanwhile.
  btnTest->setEnabled(false);
  lblTestResult->setText(QStringLiteral("正在连接…"));
  const TTeamSettings::TValues V = Values();
  const std::string KeyPath = App->DataPath + TTeamPassword::KeyFileName;
  // A copy of the stored part, like V and KeyPath: the work then reads neither the widgets nor the
  // live settings, which belong to the GUI thread. LoginOf gets it beside the typed values because
  // the password field may have been left empty.
  const TSettingPart_Team Stored = *Setting->Team;
  // An empty result means there is no answer to show; the method then returns without touching the
  // page again.
  const std::optional<std::string> Answer = RunOffGuiThread([V, KeyPath, Stored] {
    const TTeamPassword Password(KeyPath, &TPlatform::System());
    return TTeamSettings::Check(TTeamSettings::LoginOf(V, Stored, Password));
  });
  // The program is leaving.
  if (!Answer) return;
  lblTestResult->setText(Q(*Answer));
  btnTest->setEnabled(true);
}
