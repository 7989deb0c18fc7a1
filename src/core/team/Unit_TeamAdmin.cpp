/*
 * Administers a shared Firebird team database: creates and upgrades it, manages its users and
 * their editor role, reports its contents, and copies a single user's database file into it.
 * Operations that return a text give an empty one for success and a message for the user
 * otherwise; database errors are caught and turned into such messages. Apart from Init, which must
 * find out whether the database exists, they start with Connect and share one connection. User
 * names become part of the statement text, so IsUserName has to pass before such a statement is
 * built.
 */
#include "core/team/Unit_TeamAdmin.h"

#include <cctype>

#include <algorithm>
#include <map>

#include "core/data/Unit_SortText.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zFbSession.h"
#include "core/db/zFirebirdConnectionParams.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/util/xStr.h"

namespace {

// A text for a statement that takes no parameter (user DDL): quotes doubled.
std::string Quoted(const std::string& AText) {
  std::string Result = "'";
  // The text it's becomes 'it''s', so a quote in a password does not end the literal.
  for (const char C : AText) {
    Result += C;
    if (C == '\'') Result += '\'';
  }
  return Result + "'";
}

// Firebird stores unquoted names in upper case, so lookups must use the same form as the
// statements that create the user.
std::string Upper(const std::string& AName) { return TxStr::UpperCaseAscii(AName); }

// A sort text with every identifier mapped to its new key; unknown ones go.
std::string MapSortText(const std::string& AText, const std::map<std::int32_t, std::int32_t>& AKeys) {
  // The order of the items is kept. With 3 mapped to 41 and 5 to 42, a text listing 5, 9 and 3
  // gives 42 and 41.
  std::vector<std::int32_t> Mapped;
  for (const std::string& Item : TxStr::SplitListText(AText)) {
    // std::stol throws on an item that is no number or is out of range; such an item is skipped
    // and the rest still counts.
    try {
      const auto It = AKeys.find(static_cast<std::int32_t>(std::stol(TxStr::Trim(Item))));
      if (It != AKeys.end()) Mapped.push_back(It->second);
    } catch (const std::exception&) {
    }
  }
  return MakeSortText(Mapped);
}

}  // namespace

TTeamAdmin::TTeamAdmin(TTeamLogin ALogin) : FLogin(std::move(ALogin)), FConnection(std::make_unique<TFbConnection>()) {
  // The role is cleared before the login is first applied, so this connection asks for none.
  FLogin.Role.clear();
}

TTeamAdmin::~TTeamAdmin() = default;

bool TTeamAdmin::IsUserName(const std::string& AName) {
  // The name is used unquoted in statements, hence a letter first, then only letters, digits and
  // "_". The cast is needed because std::isalpha is undefined for a negative char.
  if (AName.empty() || AName.size() > 31 || !std::isalpha(static_cast<unsigned char>(AName.front()))) return false;
  for (const char C : AName)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_') return false;
  return true;
}

std::string TTeamAdmin::Connect() {
  // An open connection is reused, so the login is applied only before opening.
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
  // Opening serves as the test for existence: success means there is nothing to create, and the
  // database is closed again unchanged.
  try {
    FConnection->Open();
    FConnection->Close();
    return TeamText::Format(TeamText::AlreadyExists, FLogin.Database);
  } catch (const TFbError& E) {
    // A missing database is recognised by its message, so DescribeTeamError must keep building
    // that text from the same format and database name as the comparison below.
    const std::string Problem = DescribeTeamError(E, FLogin);
    // Only a database that is not there is made; any other refusal is told.
    if (Problem != TeamText::Format(TeamText::NoDatabase, FLogin.Database)) return Problem;
  }
  try {
    FConnection->CreateDatabase();
  } catch (const TFbError& E) {
    return DescribeTeamError(E, FLogin);
  }
  // Kept apart from CreateDatabase because only from here on is there a new database to drop on
  // failure.
  try {
    TTeamSchema::Create(*FConnection);
    return {};
  } catch (const TFbError& E) {
    // A half-built team database is worse than none.
    const std::string Problem = DescribeTeamError(E, FLogin);
    // If dropping fails too, the connection is at least closed, and the caller still gets the
    // first problem, not the second.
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

// Lets TFbError through instead of returning a message, so it is called inside the caller's try
// block and with the connection open.
bool TTeamAdmin::UserExists(const std::string& AName) {
  TFbSession Session(*FConnection);
  return !Session
              .Run("SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = :N",
                   TFbSession::Params({{"N", TAnyVariant(Upper(AName))}}))
              .Rows.empty();
}

std::string TTeamAdmin::AddUser(const std::string& AName, const std::string& APassword, bool ALead) {
  // Name and password are checked before connecting, so bad input is told even when the server
  // cannot be reached.
  if (!IsUserName(AName)) return TeamText::Format(TeamText::BadUserName, AName);
  if (APassword.empty()) return TeamText::EmptyPassword;
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  try {
    if (UserExists(AName)) return TeamText::Format(TeamText::UserExists, AName);
    TFbSession Session(*FConnection);
    // User statements take no parameters: the name is checked above, the
    // password quoted.
    Session.Run("CREATE USER " + Upper(AName) + " PASSWORD " + Quoted(APassword) + " USING PLUGIN Srp");
    // An ordinary user is complete at this point; only a lead needs the role as well.
    if (!ALead) return {};
    try {
      Session.Run(std::string("GRANT ") + TTeamSchema::EditorRole + " TO USER " + Upper(AName));
    } catch (const TFbError&) {
      // Without this a failed grant would leave the user behind, and a second attempt would stop
      // at UserExists. The rethrown error is turned into a message by the outer handler.
      Session.Run("DROP USER " + Upper(AName) + " USING PLUGIN Srp");
      throw;
    }
    return {};
  } catch (const TFbError& E) {
    // These two codes are reported as missing administrator rights. Refusals while connecting do
    // not get here, since Connect has already described them.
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
    // The role goes first: Firebird keeps grants apart from users, so one left behind would pass
    // to a later user of the same name and still be listed by Status.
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
    // The two verbs need different prepositions, GRANT ... TO USER and REVOKE ... FROM USER, so
    // ALead chooses both.
    Session.Run((ALead ? std::string("GRANT ") : std::string("REVOKE ")) + TTeamSchema::EditorRole +
                (ALead ? " TO USER " : " FROM USER ") + Upper(AName));
    return {};
  } catch (const TFbError& E) {
    if (E.SqlState == "28000" || E.Has(335544352)) return TeamText::NotAdmin;
    return DescribeTeamError(E, FLogin);
  }
}

std::string TTeamAdmin::Status(TTeamStatus& AStatus) {
  // Cleared first, so that a refused connection does not leave figures from an earlier call.
  AStatus = TTeamStatus();
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  try {
    TFbSession Session(*FConnection);
    for (const auto& Row : Session.Run("SELECT TRIM(SEC$USER_NAME) FROM SEC$USERS ORDER BY 1").Rows)
      AStatus.Users.push_back(Row.at(0).AsString());
    // Firebird records role membership as privilege 'M', with the role's name in the relation
    // column.
    for (const auto& Row : Session
                               .Run("SELECT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = :R "
                                    "AND RDB$PRIVILEGE = 'M' ORDER BY 1",
                                    TFbSession::Params({{"R", TAnyVariant(TTeamSchema::EditorRole)}}))
                               .Rows)
      AStatus.Leads.push_back(Row.at(0).AsString());
    AStatus.Boards = Session.Scalar("SELECT COUNT(*) FROM T_BOARD").AsInteger();
    AStatus.Folders = Session.Scalar("SELECT COUNT(*) FROM T_FOLDER").AsInteger();
    AStatus.Replies = Session.Scalar("SELECT COUNT(*) FROM T_KNOWLEDGE").AsInteger();
    // Builds one query for the highest CHANGETX over all the listed tables and the tombstone
    // table. COALESCE is needed because an empty table's MAX is null, and a single null argument
    // makes MAXVALUE null.
    std::string Newest = "SELECT MAXVALUE(";
    for (const TTeamSchema::TTable& T : TTeamSchema::Tables)
      Newest += std::string("COALESCE((SELECT MAX(CHANGETX) FROM ") + T.Name + "), 0), ";
    // The last term closes the list without a comma. RDB$DATABASE has exactly one row, so the
    // query returns one value.
    Newest +=
        std::string("COALESCE((SELECT MAX(CHANGETX) FROM ") + TTeamSchema::TombstoneTable + "), 0)) FROM RDB$DATABASE";
    AStatus.Stamp = Session.Scalar(Newest).AsFloat();
    return {};
  } catch (const TFbError& E) {
    return DescribeTeamError(E, FLogin);
  }
}

std::string TTeamAdmin::Import(const std::string& AFdbFilePath, TTeamImport& AResult) {
  AResult = TTeamImport();
  if (std::string Problem = Connect(); !Problem.empty()) return Problem;
  TFbConnection Own;
  // The own file is opened with the default database login, not with the team login.
  Own.SetParam("Database", AFdbFilePath);
  Own.SetParam("User_Name", TFirebirdConnectionParams::DefaultUserName());
  Own.SetParam("Password", TFirebirdConnectionParams::DefaultPassword());
  Own.SetParam("CharacterSet", "UTF8");
  try {
    Own.Open();
  } catch (const TFbError& E) {
    return TeamText::Format(TeamText::CannotReadOwnFile, AFdbFilePath + "（" + E.what() + "）");
  }
  try {
    TFbSession Source(Own);
    // The source tables are read completely before the team transaction begins.
    const auto Boards = Source.Run("SELECT BOARDID, BOARDNAME, FOLDERSORTTEXT, KNOWLEDGESORTTEXT FROM T_BOARD").Rows;
    const auto Folders = Source.Run("SELECT FOLDERID, BOARDID, FOLDERNAME FROM T_FOLDER").Rows;
    const auto Replies = Source
                             .Run(
                                 "SELECT KNOWLEDGEID, FOLDERID, CONTENTTYPE, PHRASE, IMAGEFILEPATH, ATTACHMENTFILEPATH "
                                 "FROM T_KNOWLEDGE")
                             .Rows;
    const std::string BoardOrder = Source.Scalar("SELECT BOARDSORTTEXT FROM T_SYS WHERE SYSID = 1").AsString();

    TFbSession Team(*FConnection);
    // The inserts and the new board order share one transaction and become lasting only with the
    // Commit below. Sequence numbers are outside transactions in Firebird, so a failed import
    // still uses up keys.
    Team.Begin();
    const auto NewKey = [&Team] {
      return static_cast<std::int32_t>(
          Team.Scalar(std::string("SELECT NEXT VALUE FOR ") + TTeamSchema::KeySequence + " FROM RDB$DATABASE")
              .AsFloat());
    };
    // All three maps are filled before the first insert, because a board's sort texts name folders
    // and replies that are inserted only later.
    std::map<std::int32_t, std::int32_t> BoardKeys, FolderKeys, ReplyKeys;
    for (const auto& Row : Boards) BoardKeys[Row[0].AsInteger()] = NewKey();
    for (const auto& Row : Folders) FolderKeys[Row[0].AsInteger()] = NewKey();
    for (const auto& Row : Replies) ReplyKeys[Row[0].AsInteger()] = NewKey();
    // A blank reference, or one to a row the file does not hold, becomes null. Using find keeps
    // the lookup from adding an entry to the map, as [] would.
    const auto Mapped = [](const std::map<std::int32_t, std::int32_t>& AKeys, const TAnyVariant& AOld) {
      if (AOld.IsBlank()) return TAnyVariant::Null();
      const auto It = AKeys.find(AOld.AsInteger());
      return It == AKeys.end() ? TAnyVariant::Null() : TAnyVariant(It->second);
    };
    // Boards go in before folders and folders before replies, so a reference that is not null
    // names a row already inserted.
    for (const auto& Row : Boards)
      Team.Run("INSERT INTO T_BOARD (BOARDID, BOARDNAME, FOLDERSORTTEXT, KNOWLEDGESORTTEXT) VALUES (:I, :N, :F, :K)",
               TFbSession::Params({{"I", TAnyVariant(BoardKeys[Row[0].AsInteger()])},
                                   {"N", Row[1]},
                                   {"F", TAnyVariant(MapSortText(Row[2].AsString(), FolderKeys))},
                                   {"K", TAnyVariant(MapSortText(Row[3].AsString(), ReplyKeys))}}));
    for (const auto& Row : Folders)
      Team.Run(
          "INSERT INTO T_FOLDER (FOLDERID, BOARDID, FOLDERNAME) VALUES (:I, :B, :N)",
          TFbSession::Params(
              {{"I", TAnyVariant(FolderKeys[Row[0].AsInteger()])}, {"B", Mapped(BoardKeys, Row[1])}, {"N", Row[2]}}));
    for (const auto& Row : Replies)
      Team.Run(
          "INSERT INTO T_KNOWLEDGE (KNOWLEDGEID, FOLDERID, CONTENTTYPE, PHRASE, IMAGEFILEPATH, ATTACHMENTFILEPATH) "
          "VALUES (:I, :F, :C, :P, :G, :A)",
          TFbSession::Params({{"I", TAnyVariant(ReplyKeys[Row[0].AsInteger()])},
                              {"F", Mapped(FolderKeys, Row[1])},
                              {"C", Row[2]},
                              {"P", Row[3]},
                              {"G", Row[4]},
                              {"A", Row[5]}}));
    // The lead's board order, then boards the order did not name, after the
    // team's own.
    std::vector<std::int32_t> Order;
    for (const std::string& Item : TxStr::SplitListText(MapSortText(BoardOrder, BoardKeys)))
      Order.push_back(static_cast<std::int32_t>(std::stol(Item)));
    // With boards 1, 2, 3 mapped to 11, 12, 13 and an own order of 3, 1, Order starts as 13, 11
    // and gains 12 here. Boards left out of the order follow by ascending old key.
    for (const auto& [Old, New] : BoardKeys)
      if (std::find(Order.begin(), Order.end(), New) == Order.end()) Order.push_back(New);
    const std::string Existing = Team.Scalar("SELECT BOARDSORTTEXT FROM T_SYS WHERE SYSID = 1").AsString();
    const std::string Appended = MakeSortText(Order);
    // A comma is set only when both sides have text: "4,5" and "13,11,12" become "4,5,13,11,12",
    // while an empty side adds no stray separator.
    Team.Run("UPDATE T_SYS SET BOARDSORTTEXT = :T WHERE SYSID = 1",
             TFbSession::Params(
                 {{"T", TAnyVariant(TxStr::Trim(Existing).empty() || Appended.empty() ? Existing + Appended
                                                                                      : Existing + "," + Appended)}}));
    Team.Commit();
    // Filled only after the commit, so a failed import leaves the result as it was reset at the
    // start.
    AResult = {static_cast<int>(Boards.size()), static_cast<int>(Folders.size()), static_cast<int>(Replies.size())};
    return {};
  } catch (const TFbError& E) {
    return DescribeTeamError(E, FLogin);
  }
}
