/*
 * Connects the panel to the team server. A starter thread reveals the password and queues
 * StartSync; the sync then reports rows, online state and rights through the listener methods,
 * which pass them to the link's own thread. Insert, Update and Delete go the other way: WhyNot
 * decides whether a write may start, OnWriter runs it off the GUI thread, and FStamps supplies the
 * version the user last saw. Changes that arrive while a command runs wait in FDeferred until it
 * has returned.
 */
#include "gui/app/zTeamLink.h"

#include <QMetaObject>
#include <QTimer>
#include <utility>

#include "core/data/Unit_TeamKeys.h"
#include "core/db/DmDB_Unit.h"
#include "core/platform/zPlatform.h"
#include "core/platform/zUserDialogs.h"
#include "core/settings/Unit_SettingPart_Team.h"
#include "core/team/Unit_TeamAnnounce.h"
#include "core/team/Unit_TeamKnowledge.h"
#include "core/team/Unit_TeamPassword.h"
#include "core/team/Unit_TeamServer.h"
#include "core/team/Unit_TeamWrite.h"
#include "core/util/xStr.h"
#include "core/util/xWin.h"
#include "gui/common/zOffGuiThread.h"
#include "gui/common/zQtText.h"
#include "gui/common/zWidgetHandle.h"
#include "gui/panel/FormRightAssistant_Unit.h"

namespace {

// What the lead reads of a row to tell two versions apart.
std::string Face(const TTeamStore::TFields& AFields) {
  // The names form the outer loop, so PHRASE wins over FOLDERNAME and BOARDNAME wherever it stands
  // among the fields. With none of them present the text is empty.
  for (const char* Name : {"PHRASE", "FOLDERNAME", "BOARDNAME"})
    for (const auto& [Field, Value] : AFields)
      if (TxStr::SameText(Field, Name)) return Value.AsString();
  return {};
}

constexpr const char* DeletedMeanwhile = "这条团队回复已经被别人删除了。";
// Why a write did not happen; "" when the exit gave it up.
std::string ProblemOf(const TTeamWriteOutcome& AOutcome) {
  // A failure keeps its text even when empty, as that marks a write given up by the exit; a
  // refusal without a text is told as read-only.
  if (AOutcome.Result == TTeamWriteResult::twFailed) return AOutcome.Problem;
  return AOutcome.Problem.empty() ? TTeamKeys::ReadOnlyText : AOutcome.Problem;
}

}  // namespace

// Marks a command as running for the life of the scope. Scopes may nest: the count in FCommands
// lets only the outermost one release the deferred changes.
class TTeamLink::TCommandScope {
 public:
  explicit TCommandScope(TTeamLink& ALink) : FLink(ALink) { ++FLink.FCommands; }
  ~TCommandScope() {
    if (--FLink.FCommands > 0 || FLink.FDeferred.empty()) return;
    // After the command has returned to the event loop.
    QTimer::singleShot(0, &FLink, [Link = &FLink] {
      // The list is emptied before the loop, so a change that Take defers again lands in a fresh
      // list instead of the one being walked. With the link as the timer's context, the call is
      // dropped if the link goes first.
      for (const TTeamChangeSet& Changes : std::exchange(Link->FDeferred, {})) Link->Take(Changes);
    });
  }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;

 private:
  TTeamLink& FLink;
};

TTeamLink::TTeamLink(const TSettingPart_Team& ASettings, const std::string& ADataPath, TFormRightAssistant& APanel)
    : FPanel(APanel), FCopyPath(ADataPath + TTeamCopy::FileName) {
  const std::string KeyPath = ADataPath + TTeamPassword::KeyFileName;
  // Copied for the thread, which may still run after the caller's settings have changed or gone.
  const TSettingPart_Team Settings = ASettings;
  FStarter = std::thread([this, Settings, KeyPath] {
    const TTeamPassword Password(KeyPath, &TPlatform::System());
    const TTeamLogin Login = TeamLoginOf(Settings, Password.Reveal(Settings.PasswordToken).value_or(""));
    QMetaObject::invokeMethod(
        this, [this, Login] { StartSync(Login); }, Qt::QueuedConnection);
  });
  // Registered before the login is known; until StartSync has filled FLogin, WhyNot refuses writes
  // as offline.
  SetActiveTeamStore(this);
}

// The starter is joined because it uses this object; a StartSync it has queued is dropped with the
// link. The sync is stopped while the members its listener calls use still exist.
TTeamLink::~TTeamLink() {
  if (ActiveTeamStore() == this) SetActiveTeamStore(nullptr);
  if (FStarter.joinable()) FStarter.join();
  if (FSync) FSync->Stop();
}

void TTeamLink::StartSync(const TTeamLogin& ALogin) {
  FLogin = ALogin;
  TTeamSync::TListener& Listener = *this;
  FSync = std::make_unique<TTeamSync>(ALogin, FCopyPath, Listener);
  // Set before Start, so that the sync does not begin with another retry time.
  FSync->RetryEvery = RetryEvery;
  FSync->Start();
}

void TTeamLink::TeamLoaded(const TTeamChangeSet& AChanges) { TeamChanged(AChanges); }

// Like the other listener methods, it copies its argument into a queued call: the lists and
// FStamps are touched on the link's own thread alone, and reports are handled in the order they
// came.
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
        FPanel.TeamWritesChanged();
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

void TTeamLink::TeamEditor(bool AEditor) {
  QMetaObject::invokeMethod(
      this,
      [this, AEditor] {
        FEditor = AEditor;
        FPanel.TeamWritesChanged();
      },
      Qt::QueuedConnection);
}

// While a command is on the stack its lists must not change under it, since OnWriter lets events
// through, so the set is put aside. Otherwise stamps are recorded first, then the lists are
// filled, and just what the lists took is announced.
void TTeamLink::Take(const TTeamChangeSet& AChanges) {
  if (FCommands > 0) {
    FDeferred.push_back(AChanges);
    return;
  }
  for (const TTeamRow& Row : AChanges.Put) FStamps[{TxStr::UpperCaseAscii(Row.Table), Row.Key}] = Row.Stamp;
  for (const auto& [Table, Key] : AChanges.Removed) FStamps.erase({TxStr::UpperCaseAscii(Table), Key});
  const TTeamChangeSet Taken = PutTeamRowsIntoLists(AChanges);
  AnnounceTeamChanges(Taken, FPanel.Changes());
}

// Silent until the first online report; online without a copy time also leaves the old status.
void TTeamLink::ShowStatus() {
  if (!FOnline.has_value()) return;
  if (*FOnline && FCopyAt.has_value())
    FPanel.SetTeamStatus(Q(TeamSyncedText(*FCopyAt)));
  else if (!*FOnline)
    FPanel.SetTeamStatus(Q(TeamOfflineText(FCopyAt.has_value() ? &*FCopyAt : nullptr)));
}

// An empty text means the write may start. The order counts: with the rights still unknown, an
// offline link answers offline and an online one read-only.
std::string TTeamLink::WhyNot() const {
  // An agent is told the real reason even while the server is away.
  if (FEditor.has_value() && !*FEditor) return TTeamKeys::ReadOnlyText;
  if (!FOnline.value_or(false) || !FLogin) return TTeamKeys::OfflineText;
  if (!FEditor.value_or(false)) return TTeamKeys::ReadOnlyText;
  // One write at a time: the GUI serves events while one waits.
  if (FWriting) return "上一次修改还在保存，请稍候。";
  return {};
}

// Runs AWrite on another thread and returns its pair, the outcome first. WhyNot must have passed,
// since FLogin is dereferenced. The thread shares ownership of the connection, so one given up by
// the exit stays valid until that thread is done.
template <class F>
auto TTeamLink::OnWriter(F AWrite) {
  using TResult = decltype(AWrite(std::declval<TTeamWriter&>()));
  if (!FWriter) FWriter = std::make_shared<TFbConnection>();
  FWriting = true;
  std::optional<TResult> Result =
      RunOffGuiThread([Connection = FWriter, Login = *FLogin, Write = std::move(AWrite)]() mutable {
        try {
          if (!Connection->Connected()) {
            Login.Apply(*Connection);
            Connection->Open();
          }
          TTeamWriter Writer(*Connection, Login);
          return Write(Writer);
        } catch (const TFbError& E) {
          // A database error becomes a failed outcome here, so callers handle one kind of result
          // and the exception stays inside the worker.
          TResult Failed{};
          Failed.first = {TTeamWriteResult::twFailed, DescribeTeamError(E, Login), 0};
          return Failed;
        }
      });
  FWriting = false;
  if (!Result) {
    // The exit gave the write up: a call waiting on the server is broken
    // off, and the connection goes with the write's own thread.
    FWriter->Abort();
    FWriter.reset();
    Result.emplace();
    Result->first = {TTeamWriteResult::twFailed, "", 0};
    return *Result;
  }
  // A write the server took or refused leaves the connection usable; one
  // that failed otherwise is made anew next time.
  if (Result->first.Result == TTeamWriteResult::twFailed) FWriter.reset();
  return *Result;
}

double TTeamLink::StampOf(const std::string& ATable, std::int32_t AKey) const {
  // Table names are stored in upper case throughout FStamps, so differently cased names find the
  // same row. An unknown row has stamp 0.
  const auto It = FStamps.find({TxStr::UpperCaseAscii(ATable), AKey});
  return It != FStamps.end() ? It->second : 0;
}

// Brings the lists to the server's state after a refused write: the row given, or its removal if
// there is none. The command's scope is still open, so Take defers the change until the command
// has returned.
void TTeamLink::Confirmed(const std::optional<TTeamRow>& ARow, const std::string& ATable, std::int32_t AKey) {
  TTeamChangeSet Change;
  if (ARow)
    Change.Put.push_back(*ARow);
  else
    Change.Removed.emplace_back(TxStr::UpperCaseAscii(ATable), AKey);
  Take(Change);
}

// Returns the new row's key, or 0 with the reason in FProblem. The row is read back after the
// insert because its stamp is needed for a later update or delete.
std::int32_t TTeamLink::Insert(const std::string& ATable, const TFields& AFields) {
  const TCommandScope Scope(*this);
  if (const std::string Why = WhyNot(); !Why.empty()) {
    FProblem = Why;
    return 0;
  }
  const auto [Outcome, Row] = OnWriter([ATable, AFields](TTeamWriter& AWriter) {
    const TTeamWriteOutcome Done = AWriter.Insert(ATable, AFields);
    std::optional<TTeamRow> Current;
    if (Done.Result == TTeamWriteResult::twDone) Current = AWriter.Current(ATable, Done.Key);
    return std::make_pair(Done, Current);
  });
  if (Outcome.Result != TTeamWriteResult::twDone) {
    FProblem = ProblemOf(Outcome);
    return 0;
  }
  // Only the stamp here: the command that asked puts the new row into the
  // lists itself, and tells it.
  if (Row) FStamps[{TxStr::UpperCaseAscii(ATable), Outcome.Key}] = Row->Stamp;
  return Outcome.Key;
}

// Writes only if the row still has the stamp the user saw. With 5 seen and 7 on the server, the
// write is refused and both texts are shown; Yes retries with 7, and a further change to 9
// meanwhile asks again. ANew is null for a delete, which also decides whether success stores a
// stamp or drops it.
template <class F>
bool TTeamLink::CheckedWrite(const std::string& ATable, std::int32_t AKey, F AWrite, const TFields* ANew) {
  const TCommandScope Scope(*this);
  if (const std::string Why = WhyNot(); !Why.empty()) {
    FProblem = Why;
    return false;
  }
  double Seen = StampOf(ATable, AKey);
  for (;;) {
    const auto [Outcome, Row] = OnWriter([AWrite, Seen](TTeamWriter& AWriter) { return AWrite(AWriter, Seen); });
    if (Outcome.Result == TTeamWriteResult::twDone) {
      if (ANew == nullptr)
        FStamps.erase({TxStr::UpperCaseAscii(ATable), AKey});
      else if (Row)
        FStamps[{TxStr::UpperCaseAscii(ATable), AKey}] = Row->Stamp;
      return true;
    }
    if (Outcome.Result != TTeamWriteResult::twChangedMeanwhile) {
      FProblem = ProblemOf(Outcome);
      return false;
    }
    if (!Row) {
      // Gone already: what a delete wanted.
      if (ANew == nullptr) return true;
      FProblem = DeletedMeanwhile;
      Confirmed(std::nullopt, ATable, AKey);
      return false;
    }
    // Both texts, and the lead's choice: go ahead, or keep the server's.
    const std::string Question = ANew != nullptr ? TeamChangedMeanwhileText(Face(Row->Fields), Face(*ANew))
                                                 : TeamDeleteChangedMeanwhileText(Face(Row->Fields));
    if (TxWin::MsgBox(WidgetHandle(&FPanel), Question, "团队回复", MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion) !=
        MsgBoxResult::Yes) {
      // Keeping the server's text was the user's own choice, so no problem text is left.
      FProblem = "";
      Confirmed(Row, ATable, AKey);
      return false;
    }
    Seen = Row->Stamp;
  }
}

bool TTeamLink::Update(const std::string& ATable, std::int32_t AKey, const TFields& AFields) {
  // By value: a write the exit gave up still runs on its own thread.
  return CheckedWrite(
      ATable, AKey,
      [ATable, AKey, AFields](TTeamWriter& AWriter, double ASeen) {
        const TTeamWriteOutcome Done = AWriter.Update(ATable, AKey, ASeen, AFields);
        // The current row is read for success, for its stamp, and for a conflict, for its text;
        // after a failure or missing rights there is nothing to compare.
        return std::make_pair(Done,
                              Done.Result == TTeamWriteResult::twFailed || Done.Result == TTeamWriteResult::twNotEditor
                                  ? std::optional<TTeamRow>()
                                  : AWriter.Current(ATable, AKey));
      },
      &AFields);
}

bool TTeamLink::Delete(const std::string& ATable, std::int32_t AKey) {
  return CheckedWrite(
      ATable, AKey,
      [ATable, AKey](TTeamWriter& AWriter, double ASeen) {
        const TTeamWriteOutcome Done = AWriter.Delete(ATable, AKey, ASeen);
        // Only a conflict needs the row, for the question; an empty one then means somebody else
        // has already deleted it.
        return std::make_pair(Done, Done.Result == TTeamWriteResult::twChangedMeanwhile ? AWriter.Current(ATable, AKey)
                                                                                        : std::optional<TTeamRow>());
      },
      nullptr);
}
