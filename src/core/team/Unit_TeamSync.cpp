/*
 * Pulls changed rows of the team tables from a Firebird server into a local embedded database and
 * reports them to a listener. One thread does the work: it opens the copy, hands over its rows,
 * then connects, subscribes to the change event and catches up, again at an event or after a
 * minute without one. A catch-up starts from the mark stored in the copy and stores the next mark
 * in the same transaction as the rows, so a failure in between just means the same rows are read
 * again. The thread that calls Stop shares FStop, FFinished and, under FMutex, the pointers to the
 * live event wait and connection.
 */
#include "core/team/Unit_TeamSync.h"

#include <condition_variable>
#include <filesystem>

#include "core/db/DmDB_Unit.h"
#include "core/db/zFbEvents.h"
#include "core/db/zFbSession.h"
#include "core/db/zFirebirdConnectionParams.h"
#include "core/team/Unit_TeamSchema.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace {

// The stamp goes to Row.Stamp and stays out of Fields: Apply names CHANGETX itself, and a second
// mention from Fields would make the statement invalid.
bool IsStamp(const std::string& AField) { return TxStr::SameText(AField, "CHANGETX"); }

TTeamRow RowOf(const TTeamSchema::TTable& ATable, const std::vector<std::string>& ANames,
               const std::vector<TAnyVariant>& AValues) {
  TTeamRow Row;
  Row.Table = ATable.Name;
  for (std::size_t I = 0; I < ANames.size() && I < AValues.size(); ++I) {
    if (IsStamp(ANames[I])) {
      Row.Stamp = AValues[I].IsBlank() ? 0 : AValues[I].AsFloat();
      continue;
    }
    // The key is held twice, in Key and among the Fields, because Apply builds its column list
    // from Fields and matches rows on the key column.
    if (TxStr::SameText(ANames[I], ATable.Key)) Row.Key = AValues[I].AsInteger();
    Row.Fields.emplace_back(ANames[I], AValues[I]);
  }
  return Row;
}

// The result points into the schema's own list, and SQL is built from the name found there rather
// than from the text passed in. An unknown name gives null, which the callers skip.
const TTeamSchema::TTable* TableNamed(const std::string& AName) {
  for (const TTeamSchema::TTable& T : TTeamSchema::Tables)
    if (TxStr::SameText(T.Name, TxStr::Trim(AName))) return &T;
  return nullptr;
}

}  // namespace

// The pointer leads into Fields, so it holds while the row lives and Fields is not changed. The
// stamp is not found here; it is in Stamp.
const TAnyVariant* TTeamRow::Field(const std::string& AName) const {
  for (const auto& [Name, Value] : Fields)
    if (TxStr::SameText(Name, AName)) return &Value;
  return nullptr;
}

TTeamChangeSet TeamChangesSince(TFbConnection& AServer, double AMark, double& ANewMark) {
  TFbSession Session(AServer);
  Session.Begin();
  // Read before the rows: taken afterwards, the mark could pass a transaction that committed
  // between the two reads. Example: 105 still runs while 107 has committed; the new mark is 105,
  // so the next call reads 107's rows again and also finds those of 105 once it has committed.
  ANewMark = Session.Scalar("SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE").AsFloat();
  const TAnyFieldParamList Mark = TFbSession::Params({{"M", TAnyVariant(AMark)}});
  TTeamChangeSet Changes;
  for (const TTeamSchema::TTable& T : TTeamSchema::Tables) {
    // The comparison includes the mark itself, so a row may come more than once. Apply bears that,
    // as it updates a row it already has.
    const TFbSession::TResult Rows =
        Session.Run(std::string("SELECT * FROM ") + T.Name + " WHERE CHANGETX >= :M", Mark);
    for (const auto& Values : Rows.Rows) Changes.Put.push_back(RowOf(T, Rows.FieldNames, Values));
  }
  for (const auto& Values :
       Session
           .Run(std::string("SELECT TABLENAME, ROWKEY FROM ") + TTeamSchema::TombstoneTable + " WHERE CHANGETX >= :M",
                Mark)
           .Rows)
    if (const TTeamSchema::TTable* T = TableNamed(Values.at(0).AsString()))
      Changes.Removed.emplace_back(T->Name, Values.at(1).AsInteger());
  Session.Commit();
  return Changes;
}

TTeamCopy::TTeamCopy(std::string AFilePath)
    : FFilePath(std::move(AFilePath)), FConnection(std::make_unique<TFbConnection>()) {}

// Defined here because the header only forward-declares TFbConnection, and unique_ptr needs the
// complete type to delete it.
TTeamCopy::~TTeamCopy() = default;

void TTeamCopy::Open() {
  if (FConnection->Connected()) return;
  FConnection->SetParam("Database", FFilePath);
  FConnection->SetParam("User_Name", TFirebirdConnectionParams::DefaultUserName());
  FConnection->SetParam("Password", TFirebirdConnectionParams::DefaultPassword());
  FConnection->SetParam("CharacterSet", "UTF8");
  std::error_code Error;
  if (std::filesystem::exists(TxFile::PathFromUtf8(FFilePath), Error)) {
    FConnection->Open();
    // A copy made before the mark kept its time gets the column.
    TFbSession Session(*FConnection);
    // The catalogue has one row for each column of a table, so no row means the column is missing.
    // The table name must be in upper case, as the catalogue keeps unquoted names. The added
    // column is null until the next Apply, and SyncedAt gives nothing until then.
    if (Session
            .Run("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = 'SYNCEDAT'",
                 TFbSession::Params({{"T", TAnyVariant(std::string(TTeamSchema::CopyMarkTable))}}))
            .Rows.empty())
      Session.Run(std::string("ALTER TABLE ") + TTeamSchema::CopyMarkTable + " ADD SYNCEDAT TIMESTAMP");
    return;
  }
  // Made under another name and put in place only when complete.
  const std::string Part = FFilePath + ".part";
  // A leftover from a creation that was broken off would stand in the way of the new database.
  std::filesystem::remove(TxFile::PathFromUtf8(Part), Error);
  FConnection->SetParam("Database", Part);
  FConnection->CreateDatabase();
  try {
    TTeamSchema::CreateCopy(*FConnection);
  } catch (const TFbError&) {
    FConnection->DropDatabase();
    throw;
  }
  // Closed before the rename, since Windows does not rename a file that is held open.
  FConnection->Close();
  std::filesystem::rename(TxFile::PathFromUtf8(Part), TxFile::PathFromUtf8(FFilePath), Error);
  if (Error) throw TFbError("cannot put the team copy in place: " + Error.message());
  // The parameter still names the .part file, which no longer exists under that name.
  FConnection->SetParam("Database", FFilePath);
  FConnection->Open();
}

// Every row comes as Put and Removed stays empty, so the listener gets the first load in the same
// form as a later change.
TTeamChangeSet TTeamCopy::LoadAll() {
  TFbSession Session(*FConnection);
  TTeamChangeSet All;
  for (const TTeamSchema::TTable& T : TTeamSchema::Tables) {
    const TFbSession::TResult Rows = Session.Run(std::string("SELECT * FROM ") + T.Name);
    for (const auto& Values : Rows.Rows) All.Put.push_back(RowOf(T, Rows.FieldNames, Values));
  }
  return All;
}

std::optional<TTeamClock> TTeamCopy::SyncedAt() {
  const TFbSession::TResult Result =
      TFbSession(*FConnection)
          .Run(std::string("SELECT EXTRACT(HOUR FROM SYNCEDAT), EXTRACT(MINUTE FROM SYNCEDAT), "
                           "CAST(FLOOR(EXTRACT(SECOND FROM SYNCEDAT)) AS INTEGER) FROM ") +
               TTeamSchema::CopyMarkTable + " WHERE SYNCEDAT IS NOT NULL");
  if (Result.Rows.empty() || Result.Rows.front().size() < 3) return std::nullopt;
  const auto& Row = Result.Rows.front();
  return TTeamClock{Row[0].AsInteger(), Row[1].AsInteger(), Row[2].AsInteger()};
}

// The mark is a transaction number carried in a double, which is exact up to 2^53.
double TTeamCopy::Mark() {
  return TFbSession(*FConnection).Scalar(std::string("SELECT MARK FROM ") + TTeamSchema::CopyMarkTable).AsFloat();
}

void TTeamCopy::Apply(const TTeamChangeSet& AChanges, double ANewMark) {
  TFbSession Session(*FConnection);
  Session.Begin();
  for (const TTeamRow& Row : AChanges.Put) {
    const TTeamSchema::TTable* T = TableNamed(Row.Table);
    if (T == nullptr) continue;
    std::string Columns;
    std::string Values;
    TAnyFieldParamList Params;
    // The column names serve as parameter names too: fields ID and NAME give "ID, NAME" and ":ID,
    // :NAME". At least one field is needed, because the text added below starts with a comma.
    for (const auto& [Name, Value] : Row.Fields) {
      Columns += (Columns.empty() ? "" : ", ") + Name;
      Values += (Values.empty() ? ":" : ", :") + Name;
      TAnyFieldParam& Param = Params.Add();
      Param.FieldName = Name;
      Param.ParamName = Name;
      Param.VariantValue = Value.IsEmpty() ? TAnyVariant::Null() : Value;
    }
    // The server's stamp is stored as it came, because a lead's later save compares it with the
    // server's row.
    TAnyFieldParam& Stamp = Params.Add();
    Stamp.FieldName = Stamp.ParamName = "CHANGETX";
    Stamp.VariantValue = TAnyVariant(Row.Stamp);
    Session.Run(std::string("UPDATE OR INSERT INTO ") + T->Name + " (" + Columns + ", CHANGETX) VALUES (" + Values +
                    ", :CHANGETX) MATCHING (" + T->Key + ")",
                Params);
  }
  // Removals run after the puts, so a row found in both lists ends up removed. Deleting a key the
  // copy does not have touches no row and is no error, so a tombstone may come twice.
  for (const auto& [Table, Key] : AChanges.Removed) {
    const TTeamSchema::TTable* T = TableNamed(Table);
    if (T == nullptr) continue;
    Session.Run(std::string("DELETE FROM ") + T->Name + " WHERE " + T->Key + " = :K",
                TFbSession::Params({{"K", TAnyVariant(Key)}}));
  }
  // Runs for an empty change set too, so SYNCEDAT tells the last catch-up that succeeded, not the
  // last change.
  Session.Run(std::string("UPDATE ") + TTeamSchema::CopyMarkTable + " SET MARK = :M, SYNCEDAT = CURRENT_TIMESTAMP",
              TFbSession::Params({{"M", TAnyVariant(ANewMark)}}));
  Session.Commit();
}

TTeamSync::TTeamSync(TTeamLogin ALogin, std::string ACopyPath, TListener& AListener)
    : FLogin(std::move(ALogin)), FCopyPath(std::move(ACopyPath)), FListener(AListener) {}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined first.
// The listener is held by reference and must live until then.
TTeamSync::~TTeamSync() { Stop(); }

void TTeamSync::Start() {
  // A thread that has ended by itself is still joinable, so Stop must be called before Start can
  // begin another one.
  if (FThread.joinable()) return;
  FStop = false;
  FFinished = false;
  FThread = std::thread([this] {
    Run();
    FFinished = true;
  });
}

void TTeamSync::Stop() {
  FStop = true;
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    // Called under the lock: Run clears this pointer under the same lock before the wait object is
    // destroyed, so the object is alive here.
    if (FWaiting != nullptr) FWaiting->Stop();
  }
  if (!FThread.joinable()) return;
  // Firebird has no statement timeout: a frozen server would hold a call for
  // ever, and the program's exit with it.
  const auto CutOffAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // std::thread has no join with a time limit, so FFinished is polled instead.
  while (!FFinished && std::chrono::steady_clock::now() < CutOffAt)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!FFinished) {
    std::lock_guard<std::mutex> Lock(FMutex);
    if (FServer != nullptr) FServer->Abort();
  }
  FThread.join();
}

// Sleeps in slices of 20 ms so that Stop is noticed soon. False means that stopping was asked for.
bool TTeamSync::Sleep(std::chrono::milliseconds ATime) {
  const auto End = std::chrono::steady_clock::now() + ATime;
  while (!FStop && std::chrono::steady_clock::now() < End) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return !FStop;
}

void TTeamSync::Online(bool AOnline, const std::string& AProblem) {
  // FOnline starts at -1, which equals neither 0 nor 1, so the first report gets through. After
  // that a report passes only when the state flips: repeated failed tries are told once, with the
  // first problem.
  if (FOnline == static_cast<int>(AOnline)) return;
  FOnline = AOnline;
  FListener.TeamOnline(AOnline, AProblem);
}

bool TTeamSync::CatchUp(TFbConnection& AServer, TTeamCopy& ACopy) {
  double NewMark = 0;
  const TTeamChangeSet Changes = TeamChangesSince(AServer, ACopy.Mark(), NewMark);
  // The copy is written before the listener hears of the rows. If Apply throws, nothing was
  // announced that the copy lacks.
  ACopy.Apply(Changes, NewMark);
  if (!Changes.Empty()) FListener.TeamChanged(Changes);
  if (const std::optional<TTeamClock> At = ACopy.SyncedAt()) FListener.TeamCopyAt(*At);
  return true;
}

void TTeamSync::Run() {
  TTeamCopy Copy(FCopyPath);
  try {
    Copy.Open();
    FListener.TeamLoaded(Copy.LoadAll());
    if (const std::optional<TTeamClock> At = Copy.SyncedAt()) FListener.TeamCopyAt(*At);
  } catch (const std::exception& E) {
    // Without the copy there is no mark to catch up from, so the thread ends here instead of
    // trying again.
    FListener.TeamOnline(false, TeamText::Format(TeamText::Failed, E.what()));
    return;
  }
  while (!FStop) {
    TFbConnection Server;
    FLogin.Apply(Server);
    try {
      Server.Open();
      // The guards are undone in reverse order, also when an exception leaves the block: FWaiting
      // is cleared, Events destroyed, FServer cleared. Stop can therefore still cut the connection
      // while Events is being destroyed, and in the handlers below neither pointer is set any
      // more.
      struct TKnown {
        TTeamSync& Sync;
        TKnown(TTeamSync& ASync, TFbConnection* AServer) : Sync(ASync) {
          std::lock_guard<std::mutex> Lock(Sync.FMutex);
          Sync.FServer = AServer;
        }
        ~TKnown() {
          std::lock_guard<std::mutex> Lock(Sync.FMutex);
          Sync.FServer = nullptr;
        }
      } Known{*this, &Server};

      TFbEventWait Events(Server, TTeamSchema::ChangeEvent);
      {
        // Published before FStop is tested, while Stop sets FStop before it looks at FWaiting.
        // Whichever thread comes first, either Stop finds the wait or this thread sees the flag.
        std::lock_guard<std::mutex> Lock(FMutex);
        FWaiting = &Events;
      }
      struct TForget {
        TTeamSync& Sync;
        ~TForget() {
          std::lock_guard<std::mutex> Lock(Sync.FMutex);
          Sync.FWaiting = nullptr;
        }
      } Forget{*this};
      // Stopping does not wait for a goodbye to a server that may not
      // answer.
      if (FStop) {
        Server.Abort();
        return;
      }
      // Subscribed before the catch-up: nothing falls between the two.
      Events.Start();
      CatchUp(Server, Copy);
      // A role not granted is dropped silently: the one taken says.
      FListener.TeamEditor(
          TxStr::SameText(TxStr::Trim(TFbSession(Server).Scalar("SELECT CURRENT_ROLE FROM RDB$DATABASE").AsString()),
                          TTeamSchema::EditorRole));
      // Told after the first catch-up, so a listener that hears "online" already has the current
      // rows.
      Online(true, {});
      for (;;) {
        const TFbEventWait::TOutcome Outcome = Events.Wait(std::chrono::seconds(60));
        if (Outcome == TFbEventWait::TOutcome::eoStopped || FStop) {
          Server.Abort();
          return;
        }
        // Thrown so that a lost connection takes the same way as a failed statement: told as
        // offline, closed and tried again.
        if (Outcome == TFbEventWait::TOutcome::eoLost) throw TFbError("the team server was lost");
        // A minute without events still catches up: a cheap guard.
        CatchUp(Server, Copy);
      }
    } catch (const TFbError& E) {
      // Once stopping has begun, an error may come from Stop's own abort, so it is not told as a
      // problem.
      if (FStop) {
        Server.Abort();
        return;
      }
      Online(false, DescribeTeamError(E, FLogin));
    } catch (const std::exception& E) {
      // Anything else (a row the copy cannot take) must not end the
      // program from this thread: it counts as offline and is tried again.
      if (FStop) {
        Server.Abort();
        return;
      }
      Online(false, TeamText::Format(TeamText::Failed, E.what()));
    }
    Server.Close();
    if (!Sleep(RetryEvery)) return;
  }
}
