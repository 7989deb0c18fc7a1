#include "core/team/Unit_TeamAdmin.h"

#include <cctype>

#include "core/db/DmDB_Unit.h"
#include "core/db/zFbSession.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/util/xStr.h"

namespace {

// A text for a statement that takes no parameter (user DDL): quotes doubled.
std::string Quoted(const std::string& AText) {
  std::string Result = "'";
  for (const char C : AText) {
    Result += C;
    if (C == '\'') Result += '\'';
  }
  return Result + "'";
}

std::string Upper(const std::string& AName) { return TxStr::UpperCaseAscii(AName); }

}  // namespace

TTeamAdmin::TTeamAdmin(TTeamLogin ALogin) : FLogin(std::move(ALogin)), FConnection(std::make_unique<TFbConnection>()) {
  FLogin.Role.clear();
}

TTeamAdmin::~TTeamAdmin() = default;

bool TTeamAdmin::IsUserName(const std::string& AName) {
  if (AName.empty() || AName.size() > 31 || !std::isalpha(static_cast<unsigned char>(AName.front()))) return false;
  for (const char C : AName)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_') return false;
  return true;
}

std::string TTeamAdmin::Connect() {
  if (FConnection->Connected()) return {};
  FLogin.Apply(*FConnection);
  try {
    FConnection->Open();
    return {};
  } catch (const TFbError& E) {
    return DescribeTeamError(E, FLogin);
  }
}

std::string TTeamAdmin::Init() {
  FLogin.Apply(*FConnection);
  try {
    FConnection->Open();
    FConnection->Close();
    return TeamText::Format(TeamText::AlreadyExists, FLogin.Database);
  } catch (const TFbError& E) {
    const std::string Problem = DescribeTeamError(E, FLogin);
    // Only a database that is not there is made; any other refusal is told.
    if (Problem != TeamText::Format(TeamText::NoDatabase, FLogin.Database)) return Problem;
  }
  try {
    FConnection->CreateDatabase();
  } catch (const TFbError& E) {
    return DescribeTeamError(E, FLogin);
  }
  try {
    TTeamSchema::Create(*FConnection);
    return {};
  } catch (const TFbError& E) {
    // A half-built team database is worse than none.
    const std::string Problem = DescribeTeamError(E, FLogin);
    try {
      FConnection->DropDatabase();
    } catch (const TFbError&) {
      FConnection->Close();
    }
    return Problem;
  }
}

std::string TTeamAdmin::Upgrade() {
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  try {
    TTeamSchema::Upgrade(*FConnection);
    return {};
  } catch (const TFbError& E) {
    return DescribeTeamError(E, FLogin);
  }
}

bool TTeamAdmin::UserExists(const std::string& AName) {
  TFbSession Session(*FConnection);
  return !Session
              .Run("SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = :N",
                   TFbSession::Params({{"N", TAnyVariant(Upper(AName))}}))
              .Rows.empty();
}

std::string TTeamAdmin::AddUser(const std::string& AName, const std::string& APassword, bool ALead) {
  if (!IsUserName(AName)) return TeamText::Format(TeamText::BadUserName, AName);
  if (APassword.empty()) return TeamText::EmptyPassword;
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  try {
    if (UserExists(AName)) return TeamText::Format(TeamText::UserExists, AName);
    TFbSession Session(*FConnection);
    // User statements take no parameters: the name is checked above, the
    // password quoted.
    Session.Run("CREATE USER " + Upper(AName) + " PASSWORD " + Quoted(APassword) + " USING PLUGIN Srp");
    if (!ALead) return {};
    try {
      Session.Run(std::string("GRANT ") + TTeamSchema::EditorRole + " TO USER " + Upper(AName));
    } catch (const TFbError&) {
      Session.Run("DROP USER " + Upper(AName) + " USING PLUGIN Srp");
      throw;
    }
    return {};
  } catch (const TFbError& E) {
    if (E.SqlState == "28000" || E.Has(335544352)) return TeamText::NotAdmin;
    return DescribeTeamError(E, FLogin);
  }
}

std::string TTeamAdmin::RemoveUser(const std::string& AName) {
  if (!IsUserName(AName)) return TeamText::Format(TeamText::BadUserName, AName);
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  try {
    if (!UserExists(AName)) return TeamText::Format(TeamText::NoSuchUser, AName);
    TFbSession Session(*FConnection);
    Session.Run(std::string("REVOKE ") + TTeamSchema::EditorRole + " FROM USER " + Upper(AName));
    Session.Run("DROP USER " + Upper(AName) + " USING PLUGIN Srp");
    return {};
  } catch (const TFbError& E) {
    if (E.SqlState == "28000" || E.Has(335544352)) return TeamText::NotAdmin;
    return DescribeTeamError(E, FLogin);
  }
}

std::string TTeamAdmin::SetLead(const std::string& AName, bool ALead) {
  if (!IsUserName(AName)) return TeamText::Format(TeamText::BadUserName, AName);
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  try {
    if (!UserExists(AName)) return TeamText::Format(TeamText::NoSuchUser, AName);
    TFbSession Session(*FConnection);
    Session.Run((ALead ? std::string("GRANT ") : std::string("REVOKE ")) + TTeamSchema::EditorRole +
                (ALead ? " TO USER " : " FROM USER ") + Upper(AName));
    return {};
  } catch (const TFbError& E) {
    if (E.SqlState == "28000" || E.Has(335544352)) return TeamText::NotAdmin;
    return DescribeTeamError(E, FLogin);
  }
}

std::string TTeamAdmin::Status(TTeamStatus& AStatus) {
  AStatus = TTeamStatus();
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  try {
    TFbSession Session(*FConnection);
    for (const auto& Row : Session.Run("SELECT TRIM(SEC$USER_NAME) FROM SEC$USERS ORDER BY 1").Rows)
      AStatus.Users.push_back(Row.at(0).AsString());
    for (const auto& Row : Session
                               .Run("SELECT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = :R "
                                    "AND RDB$PRIVILEGE = 'M' ORDER BY 1",
                                    TFbSession::Params({{"R", TAnyVariant(TTeamSchema::EditorRole)}}))
                               .Rows)
      AStatus.Leads.push_back(Row.at(0).AsString());
    AStatus.Boards = Session.Scalar("SELECT COUNT(*) FROM T_BOARD").AsInteger();
    AStatus.Folders = Session.Scalar("SELECT COUNT(*) FROM T_FOLDER").AsInteger();
    AStatus.Replies = Session.Scalar("SELECT COUNT(*) FROM T_KNOWLEDGE").AsInteger();
    std::string Newest = "SELECT MAXVALUE(";
    for (const TTeamSchema::TTable& T : TTeamSchema::Tables)
      Newest += std::string("COALESCE((SELECT MAX(CHANGETX) FROM ") + T.Name + "), 0), ";
    Newest +=
        std::string("COALESCE((SELECT MAX(CHANGETX) FROM ") + TTeamSchema::TombstoneTable + "), 0)) FROM RDB$DATABASE";
    AStatus.Stamp = Session.Scalar(Newest).AsFloat();
    return {};
  } catch (const TFbError& E) {
    return DescribeTeamError(E, FLogin);
  }
}
