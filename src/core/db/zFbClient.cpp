/*
 * Runs SQL on Firebird through its object interface and turns rows and errors into the program's
 * own types. A connection holds the attachment, and a transaction object may hold an explicit
 * transaction; FbRunStatement uses both to translate named markers, bind values, execute and read
 * the rows. Opening, committing and running go through Guarded, which throws TFbError, while scope
 * holders clean up without throwing. FbMaster has to be the first way into the client, because it
 * sets the environment that the engine reads on loading.
 */
#include "core/db/zFbClient.h"

#include <ibase.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <utility>

#include "core/util/xStr.h"
#include "core/util/zUtf8.h"

using namespace Firebird;

namespace {

// Firebird reads FIREBIRD_LOCK once, when the client first loads the
// engine. Its default (/tmp/firebird on Linux) belongs to whichever user
// came first, so a second user of the machine could open nothing: each user
// gets a lock folder of their own. An administrator's setting is kept.
// Nothing else is needed for the embedded engine on Debian: the client finds
// its root (/usr/lib/<arch>/firebird/3.0, plugins/libEngine12.so) by itself
// and the Providers setting in the attach parameters selects the engine.
void PrepareLockFolder() {
  const char* Existing = std::getenv("FIREBIRD_LOCK");
  if (Existing != nullptr && *Existing != '\0') return;
  namespace fs = std::filesystem;
  std::error_code Ec;
  // The first base that is set wins: XDG_RUNTIME_DIR, then LOCALAPPDATA, then the temporary
  // folder. That last one may be shared between users, so the user's name becomes part of the path
  // there.
  fs::path Base;
  if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime != nullptr && *Runtime != '\0')
    Base = Runtime;
  else if (const char* Local = std::getenv("LOCALAPPDATA"); Local != nullptr && *Local != '\0')
    Base = Local;
  else {
    const char* User = std::getenv("USER");
    if (User == nullptr || *User == '\0') User = std::getenv("USERNAME");
    Base = fs::temp_directory_path(Ec) / (std::string("quillet-") + (User != nullptr ? User : "user"));
  }
  const fs::path Lock = Base / "Quillet" / "firebird-lock";
  // A failure here is not reported; the variable is set all the same, and trouble shows when a
  // database is opened.
  fs::create_directories(Lock, Ec);
#ifdef _WIN32
  _putenv_s("FIREBIRD_LOCK", Lock.string().c_str());
#else
  setenv("FIREBIRD_LOCK", Lock.string().c_str(), 1);
#endif
}

// On POSIX the engine turns our UTF-8 file names into the locale's
// character set; in the "C" locale a folder with Chinese characters cannot
// be opened. Windows converts by itself.
void PrepareFileNameCharset() {
#ifndef _WIN32
  const char* Current = std::setlocale(LC_CTYPE, nullptr);
  if (Current != nullptr && std::strcmp(Current, "C") != 0 && std::strcmp(Current, "POSIX") != 0) return;
  // Where C.UTF-8 is not installed, the locale named by the environment is taken. Changing
  // LC_CTYPE alone leaves number and date formats as they were.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
#endif
}

// Runs once, from FbMaster's initialiser, before the first call into the client.
void PrepareEnvironment() {
  PrepareFileNameCharset();
  PrepareLockFolder();
}

std::string StatusText(const IStatus* AStatus) {
  char Buf[2048];
  FbMaster()->getUtilInterface()->formatStatus(Buf, sizeof Buf, const_cast<IStatus*>(AStatus));
  return Buf;
}

TFbError ErrorOf(const IStatus* AStatus) {
  std::vector<long> Codes;
  std::string SqlState;
  // The status is a list of tagged values: a tag and one value take two slots, but isc_arg_cstring
  // takes three (tag, length, pointer). A wrong step would read a value as a tag. For example
  // {isc_arg_gds, code, isc_arg_string, text, isc_arg_end} yields one code and skips the text.
  for (const intptr_t* V = AStatus->getErrors(); V != nullptr && *V != isc_arg_end;) {
    switch (*V) {
      case isc_arg_gds:
        Codes.push_back(static_cast<long>(V[1]));
        V += 2;
        break;
      case isc_arg_sql_state:
        SqlState = reinterpret_cast<const char*>(V[1]);
        V += 2;
        break;
      case isc_arg_cstring: V += 3; break;
      default: V += 2; break;
    }
  }
  // The server sends no SQLSTATE; the client derives it from the codes.
  if (SqlState.empty() && !Codes.empty()) {
    // An SQLSTATE has five characters; the sixth place is for the closing zero.
    char State[6] = {};
    fb_sqlstate(State, AStatus->getErrors());
    SqlState = State;
  }
  return TFbError(StatusText(AStatus), std::move(Codes), std::move(SqlState));
}

// Runs AWork with a status wrapper; Firebird's errors become TFbError.
template <class F>
auto Guarded(F AWork) {
  // Each call gets a status of its own, disposed by the guard below on return and on a throw
  // alike.
  ThrowStatusWrapper Status(FbMaster()->getStatus());
  struct TDispose {
    ThrowStatusWrapper& S;
    ~TDispose() { S.dispose(); }
  } Dispose{Status};
  try {
    return AWork(Status);
  } catch (const FbException& E) {
    // TFbError gets its own copies of text, codes and state, so it can outlive the Firebird
    // exception.
    throw ErrorOf(E.getStatus());
  }
}

// Interfaces owned for a scope: released (or disposed) at its end.
template <class T>
class TFbRef {
 public:
  explicit TFbRef(T* P = nullptr) : FP(P) {}
  ~TFbRef() {
    if (FP == nullptr) return;
    // Reference-counted interfaces have release, the others dispose; the choice is made at compile
    // time by what T offers.
    if constexpr (requires(T * X) { X->release(); })
      FP->release();
    else
      FP->dispose();
  }
  TFbRef(const TFbRef&) = delete;
  TFbRef& operator=(const TFbRef&) = delete;
  T* operator->() const { return FP; }
  T* Get() const { return FP; }

 private:
  T* FP;
};

// A statement, cursor, blob or transaction owned for a scope: at its end
// AEnd closes it (free, close, cancel or roll back); when that fails the
// interface is released all the same.
template <class T, void (*AEnd)(T*, CheckStatusWrapper*)>
class TFbScoped {
 public:
  explicit TFbScoped(T* P = nullptr) : FP(P) {}
  ~TFbScoped() {
    if (FP == nullptr) return;
    // CheckStatusWrapper records an error instead of throwing. A destructor needs that, as it may
    // run while another exception is on its way.
    CheckStatusWrapper S(FbMaster()->getStatus());
    AEnd(FP, &S);
    // When AEnd succeeds, the engine has already released the interface, and a second release
    // would be one too many. Only a failure leaves the reference with us.
    if (S.getState() & IStatus::STATE_ERRORS) FP->release();
    S.dispose();
  }
  TFbScoped(const TFbScoped&) = delete;
  TFbScoped& operator=(const TFbScoped&) = delete;
  T* operator->() const { return FP; }
  T* Get() const { return FP; }
  // The caller ended it successfully itself (commit, close).
  void Forget() { FP = nullptr; }

 private:
  T* FP;
};

void FreeStatement(IStatement* P, CheckStatusWrapper* S) { P->free(S); }
void CloseCursor(IResultSet* P, CheckStatusWrapper* S) { P->close(S); }
void CancelBlob(IBlob* P, CheckStatusWrapper* S) { P->cancel(S); }
void RollbackTransaction(ITransaction* P, CheckStatusWrapper* S) { P->rollback(S); }
void DetachAttachment(IAttachment* P, CheckStatusWrapper* S) { P->detach(S); }

using TStatementHolder = TFbScoped<IStatement, FreeStatement>;
using TCursorHolder = TFbScoped<IResultSet, CloseCursor>;
using TTransactionHolder = TFbScoped<ITransaction, RollbackTransaction>;
using TAttachmentHolder = TFbScoped<IAttachment, DetachAttachment>;

// Every transaction of the layer, the statement's own and the explicit one.
ITransaction* StartTransactionOn(ThrowStatusWrapper& S, IAttachment* A) {
  // Read committed with record versions sees the last committed version of a row even while
  // another transaction is changing it. With nowait, a conflicting write fails at once instead of
  // blocking the caller.
  static const unsigned char Tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_nowait};
  return A->startTransaction(&S, sizeof Tpb, Tpb);
}

class TBlobHolder : public TFbScoped<IBlob, CancelBlob> {
 public:
  using TFbScoped::TFbScoped;
  // Forget comes after close: if close throws, the holder still owns the blob and its destructor
  // cancels it.
  void Close(ThrowStatusWrapper& S) {
    Get()->close(&S);
    Forget();
  }
};

// A transaction of one statement: rolled back unless committed.
class TOwnTransaction : public TTransactionHolder {
 public:
  TOwnTransaction(ThrowStatusWrapper& S, IAttachment* A) : TTransactionHolder(StartTransactionOn(S, A)) {}
  // Same order as TBlobHolder::Close: a commit that throws leaves the transaction to the
  // destructor, which rolls it back.
  void Commit(ThrowStatusWrapper& S) {
    Get()->commit(&S);
    Forget();
  }
};

constexpr unsigned CharSetUtf8 = 4;
constexpr unsigned CharSetUnicodeFss = 3;

unsigned BytesPerChar(unsigned ACharSet) {
  // The low byte holds the character set, the byte above it the collation, which does not matter
  // for the width.
  switch (ACharSet & 0xFF) {
    case CharSetUtf8: return 4;
    case CharSetUnicodeFss: return 3;
    default: return 1;
  }
}

// The longest head of S with at most AChars characters and ABytes bytes,
// never splitting a UTF-8 sequence.
std::string CutText(const std::string& S, unsigned AChars, unsigned ABytes) {
  // Pos moves only over whole characters that fit. With "好的" (3 bytes each), 5 characters and 4
  // bytes allowed, the first ends at 3 and is kept, the second would end at 6 and stops the loop,
  // so "好" remains.
  std::size_t Pos = 0;
  for (unsigned N = 0; N < AChars && Pos < S.size(); ++N) {
    std::size_t Next = Pos;
    Utf8Next(S, Next);
    if (Next > ABytes) break;
    Pos = Next;
  }
  return S.substr(0, Pos);
}

// Creates a blob in transaction T and puts its id into AId. If a segment fails, the holder cancels
// the half-written blob. Empty data still gives a valid blob without segments.
void WriteBlob(ThrowStatusWrapper& S, IAttachment* A, ITransaction* T, const std::string& AData, ISC_QUAD* AId) {
  TBlobHolder Blob(A->createBlob(&S, T, AId, 0, nullptr));
  // Segments are at most 64 KB minus one.
  constexpr std::size_t Segment = 32768;
  // 70000 bytes go out as segments of 32768, 32768 and 4464.
  for (std::size_t Pos = 0; Pos < AData.size(); Pos += Segment) {
    const std::size_t Len = std::min(Segment, AData.size() - Pos);
    Blob->putSegment(&S, static_cast<unsigned>(Len), AData.data() + Pos);
  }
  Blob.Close(S);
}

std::string ReadBlob(ThrowStatusWrapper& S, IAttachment* A, ITransaction* T, ISC_QUAD* AId) {
  TBlobHolder Blob(A->openBlob(&S, T, AId, 0, nullptr));
  std::string Data;
  char Buf[32768];
  for (;;) {
    unsigned Got = 0;
    const int Rc = Blob->getSegment(&S, sizeof Buf, Buf, &Got);
    // RESULT_SEGMENT means that the segment is longer than the buffer and its rest comes with the
    // next call, so both results append and go on.
    if (Rc == IStatus::RESULT_OK || Rc == IStatus::RESULT_SEGMENT) {
      Data.append(Buf, Got);
      continue;
    }
    break;  // RESULT_NO_DATA
  }
  Blob.Close(S);
  return Data;
}

std::string StreamBytes(std::istream* AStream) {
  if (AStream == nullptr) return {};
  std::ostringstream Out;
  // Reads from the stream's present position to its end and leaves it there. To send the same
  // stream again, the caller has to rewind it.
  Out << AStream->rdbuf();
  return Out.str();
}

ISC_TIMESTAMP ToTimestamp(TDateTime AValue) {
  int Y, Mo, D, H, Mi, Sec, Ms;
  AValue.Decode(Y, Mo, D, H, Mi, Sec, Ms);
  IUtil* U = FbMaster()->getUtilInterface();
  ISC_TIMESTAMP Ts;
  Ts.timestamp_date = U->encodeDate(static_cast<unsigned>(Y), static_cast<unsigned>(Mo), static_cast<unsigned>(D));
  // Firebird counts time in ten-thousandths of a second, so 123 ms is passed as 1230; FromDateTime
  // divides by 10 on the way back.
  Ts.timestamp_time = U->encodeTime(static_cast<unsigned>(H), static_cast<unsigned>(Mi), static_cast<unsigned>(Sec),
                                    static_cast<unsigned>(Ms) * 10);
  return Ts;
}

TDateTime FromDateTime(ISC_DATE ADate, ISC_TIME ATime) {
  unsigned Y = 1899, Mo = 12, D = 30, H = 0, Mi = 0, Sec = 0, Frac = 0;
  IUtil* U = FbMaster()->getUtilInterface();
  U->decodeDate(ADate, &Y, &Mo, &D);
  U->decodeTime(ATime, &H, &Mi, &Sec, &Frac);
  return TDateTime::Encode(static_cast<int>(Y), static_cast<int>(Mo), static_cast<int>(D), static_cast<int>(H),
                           static_cast<int>(Mi), static_cast<int>(Sec), static_cast<int>(Frac / 10));
}

// How one marker is sent to the engine.
struct TBinding {
  // As tells which one of the fields below holds the value; the others keep their defaults.
  enum class TAs { Null, Text, Long, Double, Timestamp, Boolean, Blob } As = TAs::Null;
  std::string Text;
  std::int32_t Long = 0;
  double Double = 0;
  TDateTime Stamp;
  bool Boolean = false;
};

// Chooses the form in which a parameter is sent from its own kind and from the type the engine
// described for the marker. Touches no engine state, so FbRunStatement can plan all markers before
// it lays out the message.
TBinding PlanBinding(const TAnyFieldParam* P, unsigned ADescribedType) {
  TBinding B;
  if (P == nullptr) return B;  // a marker nobody filled reads as NULL
  const bool ToBlob = ADescribedType == SQL_BLOB;
  if (P->ParamValueType == TAnyParamValueType::vtMemo) {
    // Text blobs hold the connection's character set (UTF8) whatever the
    // wide-string flag says; an empty memo stays unbound.
    if (P->MemoValue.empty()) return B;
    B.As = ToBlob ? TBinding::TAs::Blob : TBinding::TAs::Text;
    B.Text = P->MemoValue;
    return B;
  }
  if (P->ParamValueType == TAnyParamValueType::vtStream) {
    if (P->StreamValue == nullptr) return B;
    B.As = ToBlob ? TBinding::TAs::Blob : TBinding::TAs::Text;
    B.Text = StreamBytes(P->StreamValue);
    return B;
  }
  const TAnyVariant& V = P->VariantValue;
  if (V.IsBlank()) return B;
  // A blob marker takes the text form of whatever the variant holds, so this test comes before
  // those for the value's own type.
  if (ToBlob) {
    B.As = TBinding::TAs::Blob;
    B.Text = V.AsString();
  } else if (const auto* I = V.IfInteger()) {
    B.As = TBinding::TAs::Long;
    B.Long = *I;
  } else if (const auto* D = V.IfDouble()) {
    // A date may arrive as a plain double. The field's name then decides: one ending in DateTime
    // is sent as a timestamp, another as a number.
    if (TxStr::EndsText("DateTime", P->FieldName)) {
      B.As = TBinding::TAs::Timestamp;
      B.Stamp = TDateTime{*D};
    } else {
      B.As = TBinding::TAs::Double;
      B.Double = *D;
    }
  } else if (const auto* T = V.IfDateTime()) {
    B.As = TBinding::TAs::Timestamp;
    B.Stamp = *T;
  } else if (const auto* Bo = V.IfBoolean()) {
    // A flag kept in a column of another type, such as SMALLINT, gets 1 or 0 instead.
    if (ADescribedType == SQL_BOOLEAN) {
      B.As = TBinding::TAs::Boolean;
      B.Boolean = *Bo;
    } else {
      B.As = TBinding::TAs::Long;
      B.Long = *Bo ? 1 : 0;
    }
  } else {
    B.As = TBinding::TAs::Text;
    B.Text = V.AsString();
  }
  return B;
}

TAnyVariant ReadColumn(ThrowStatusWrapper& S, IAttachment* A, ITransaction* T, IMessageMetadata* M, unsigned I,
                       const unsigned char* ABuf) {
  // The null indicator is separate from the value and must be read first, because the data bytes
  // of a NULL mean nothing.
  if (*reinterpret_cast<const short*>(ABuf + M->getNullOffset(&S, I)) != 0) return TAnyVariant::Null();
  const unsigned char* P = ABuf + M->getOffset(&S, I);
  // The lowest bit of a type code only says that the column may be NULL; it is cleared so that the
  // cases below match.
  const unsigned Type = M->getType(&S, I) & ~1u;
  const int Scale = M->getScale(&S, I);
  // A negative scale is the number of decimals: 12345 with scale -2 becomes the double 123.45.
  // Unscaled values within 32 bits stay integers; larger ones, such as 5000000000, become doubles,
  // which are exact up to 2 to the power of 53.
  auto Scaled = [Scale](std::int64_t AValue) -> TAnyVariant {
    if (Scale < 0) return TAnyVariant(static_cast<double>(AValue) / std::pow(10.0, -Scale));
    if (AValue >= std::numeric_limits<std::int32_t>::min() && AValue <= std::numeric_limits<std::int32_t>::max())
      return TAnyVariant(static_cast<std::int32_t>(AValue));
    return TAnyVariant(static_cast<double>(AValue));
  };
  switch (Type) {
    case SQL_VARYING: {
      // A two-byte length comes before the characters. Values are copied out with memcpy, so the
      // code does not depend on their alignment in the buffer.
      std::uint16_t Len;
      std::memcpy(&Len, P, sizeof Len);
      return TAnyVariant(std::string(reinterpret_cast<const char*>(P) + 2, Len));
    }
    case SQL_TEXT: {
      std::string Text(reinterpret_cast<const char*>(P), M->getLength(&S, I));
      // Fixed-length text comes back padded with blanks.
      while (!Text.empty() && Text.back() == ' ') Text.pop_back();
      return TAnyVariant(std::move(Text));
    }
    case SQL_SHORT: {
      std::int16_t V;
      std::memcpy(&V, P, sizeof V);
      return Scaled(V);
    }
    case SQL_LONG: {
      std::int32_t V;
      std::memcpy(&V, P, sizeof V);
      return Scaled(V);
    }
    case SQL_INT64: {
      std::int64_t V;
      std::memcpy(&V, P, sizeof V);
      return Scaled(V);
    }
    case SQL_FLOAT: {
      float V;
      std::memcpy(&V, P, sizeof V);
      return TAnyVariant(static_cast<double>(V));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double V;
      std::memcpy(&V, P, sizeof V);
      return TAnyVariant(V);
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP V;
      std::memcpy(&V, P, sizeof V);
      return TAnyVariant(FromDateTime(V.timestamp_date, V.timestamp_time));
    }
    case SQL_TYPE_DATE: {
      ISC_DATE V;
      std::memcpy(&V, P, sizeof V);
      return TAnyVariant(FromDateTime(V, 0));
    }
    case SQL_TYPE_TIME: {
      ISC_TIME V;
      std::memcpy(&V, P, sizeof V);
      // A time has no date of its own. Taking the same day at midnight away leaves the fraction of
      // a day, so 06:00 gives 0.25.
      const TDateTime T1 = FromDateTime(0, V);
      const TDateTime T0 = FromDateTime(0, 0);
      return TAnyVariant(TDateTime{T1.Value - T0.Value});
    }
    case SQL_BOOLEAN: return TAnyVariant(*P != 0);
    case SQL_BLOB: {
      // The row carries just the blob's id. Its content is fetched through the same transaction,
      // which must therefore still be open.
      ISC_QUAD Id;
      std::memcpy(&Id, P, sizeof Id);
      return TAnyVariant(ReadBlob(S, A, T, &Id));
    }
    // Fails the whole statement instead of handing out a wrong value; a transaction of its own is
    // then rolled back.
    default: throw TFbError("unsupported column type " + std::to_string(Type));
  }
}

// Bytes from 0x80 on belong to UTF-8 sequences, so a marker named in Chinese is taken whole.
bool IsNameChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '$' ||
         static_cast<unsigned char>(C) >= 0x80;
}

}  // namespace

namespace {
// Lets FbShutdownEngine tell whether the client was ever used, so that it does not load the engine
// just to stop it.
bool GMasterMade = false;
}

IMaster* FbMaster() {
  // A static local is initialised once even when several threads arrive together. The environment
  // must be ready before fb_get_master_interface is called.
  static IMaster* Master = [] {
    PrepareEnvironment();
    GMasterMade = true;
    return fb_get_master_interface();
  }();
  return Master;
}

void FbShutdownEngine() {
  if (!GMasterMade) return;
  IProvider* Dispatcher = FbMaster()->getDispatcher();
  CheckStatusWrapper Status(FbMaster()->getStatus());
  constexpr int AppStopped = -3;  // fb_shutrsn_app_stopped of the C interface
  // The outcome is not looked at; the status exists because the call requires one.
  Dispatcher->shutdown(&Status, 0, AppStopped);
  Dispatcher->release();
  Status.dispose();
}

// Replaces each :Name by ? and lists the names in the order of the markers. "A = :Id or B = :Id"
// becomes "A = ? or B = ?" with Id listed twice, since the engine knows markers by position alone.
// Quoted text and comments are copied unchanged, so a colon inside them is no marker.
std::string FbTranslateMarkers(const std::string& ASql, std::vector<std::string>& ANames) {
  std::string Out;
  Out.reserve(ASql.size());
  const std::size_t N = ASql.size();
  std::size_t I = 0;
  while (I < N) {
    const char C = ASql[I];
    if (C == '\'' || C == '"') {
      // Quoted text or identifier; a doubled quote stays inside.
      std::size_t J = I + 1;
      // In 'it''s :x' the doubled quote is stepped over and the text ends at the last quote.
      // Without a closing quote, the rest of the statement is copied as it is.
      while (J < N) {
        if (ASql[J] == C) {
          if (J + 1 < N && ASql[J + 1] == C) {
            J += 2;
            continue;
          }
          ++J;
          break;
        }
        ++J;
      }
      Out.append(ASql, I, J - I);
      I = J;
    } else if (C == '-' && I + 1 < N && ASql[I + 1] == '-') {
      std::size_t J = ASql.find('\n', I);
      // The line break itself is left for the next round, which copies it like any other
      // character.
      if (J == std::string::npos) J = N;
      Out.append(ASql, I, J - I);
      I = J;
    } else if (C == '/' && I + 1 < N && ASql[I + 1] == '*') {
      std::size_t J = ASql.find("*/", I + 2);
      J = (J == std::string::npos) ? N : J + 2;
      Out.append(ASql, I, J - I);
      I = J;
    } else if (C == ':' && I + 1 < N && IsNameChar(ASql[I + 1])) {
      std::size_t J = I + 1;
      while (J < N && IsNameChar(ASql[J])) ++J;
      ANames.push_back(ASql.substr(I + 1, J - I - 1));
      Out += '?';
      I = J;
    } else {
      // A colon without a name character after it lands here too and stays in the SQL.
      Out += C;
      ++I;
    }
  }
  return Out;
}

// Prepares the statement, plans a binding for each marker, builds a message layout to suit, fills
// the buffer, then executes and collects the rows. An active ATransaction is used and left open
// for its owner to end; otherwise the statement gets its own transaction, committed at the very
// end.
TFbStatementResult FbRunStatement(TFbConnection& AConnection, TFbTransaction* ATransaction, const std::string& ASql,
                                  const TAnyFieldParamList& AParams) {
  IAttachment* Att = AConnection.Impl().Attachment;
  if (Att == nullptr) throw TFbError("not connected to a database");
  std::vector<std::string> Names;
  const std::string Sql = FbTranslateMarkers(ASql, Names);
  return Guarded([&](ThrowStatusWrapper& S) {
    // Declared before the statement and the cursor so that it is destroyed after them: both must
    // be closed before their transaction is rolled back.
    std::unique_ptr<TOwnTransaction> Own;
    ITransaction* Tra = nullptr;
    if (ATransaction != nullptr && ATransaction->Active()) {
      Tra = ATransaction->Impl().Transaction;
    } else {
      Own = std::make_unique<TOwnTransaction>(S, Att);
      Tra = Own->Get();
    }
    // Length 0 tells the engine that the SQL ends at its zero byte.
    TStatementHolder Stmt(Att->prepare(&S, Tra, 0, Sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA));
    TFbRef<IMessageMetadata> Described(Stmt->getInputMetadata(&S));
    const unsigned Count = Described->getCount(&S);

    // Each marker takes the value of the parameter of its name; text keeps
    // the marker's declared type so that it can be cut to its length.
    std::vector<TBinding> Plan(Count);
    // The builder starts from the described layout, so markers bound as NULL or blob keep the
    // engine's own type.
    TFbRef<IMetadataBuilder> Builder(Described->getBuilder(&S));
    for (unsigned I = 0; I < Count; ++I) {
      // A marker without a name, or with a name not among the parameters, gives a null pointer,
      // which PlanBinding turns into NULL.
      const TAnyFieldParam* P = I < Names.size() ? AParams.FindByParamName(Names[I]) : nullptr;
      const unsigned Type = Described->getType(&S, I) & ~1u;
      Plan[I] = PlanBinding(P, Type);
      TBinding& B = Plan[I];
      switch (B.As) {
        case TBinding::TAs::Null:
        case TBinding::TAs::Blob: break;
        case TBinding::TAs::Text:
          if (Type == SQL_VARYING || Type == SQL_TEXT) {
            const unsigned Bytes = Described->getLength(&S, I);
            const unsigned CharSet = Described->getCharSet(&S, I);
            // Both limits are needed. A VARCHAR(10) in UTF8 is described with 40 bytes, so 40 / 4
            // = 10 characters; twelve Chinese characters take 36 bytes and would pass the byte
            // limit, but are cut to ten.
            B.Text = CutText(B.Text, Bytes / BytesPerChar(CharSet), Bytes);
            // The added 1 marks the value as nullable, here and in the cases below.
            Builder->setType(&S, I, SQL_VARYING + 1);
            Builder->setLength(&S, I, Bytes);
            Builder->setCharSet(&S, I, CharSet);
          } else {
            // The marker is no text, so the value goes as UTF8 at its own length and the engine
            // converts it. An empty string still declares one byte.
            Builder->setType(&S, I, SQL_VARYING + 1);
            Builder->setLength(&S, I, static_cast<unsigned>(std::max<std::size_t>(B.Text.size(), 1)));
            Builder->setCharSet(&S, I, CharSetUtf8);
          }
          break;
        case TBinding::TAs::Long:
          Builder->setType(&S, I, SQL_LONG + 1);
          Builder->setLength(&S, I, sizeof(std::int32_t));
          // The builder still holds the column's scale. Left at -2, an integer 5 would be read as
          // 0.05.
          Builder->setScale(&S, I, 0);
          break;
        case TBinding::TAs::Double:
          Builder->setType(&S, I, SQL_DOUBLE + 1);
          Builder->setLength(&S, I, sizeof(double));
          Builder->setScale(&S, I, 0);
          break;
        case TBinding::TAs::Timestamp:
          Builder->setType(&S, I, SQL_TIMESTAMP + 1);
          Builder->setLength(&S, I, sizeof(ISC_TIMESTAMP));
          break;
        case TBinding::TAs::Boolean:
          Builder->setType(&S, I, SQL_BOOLEAN + 1);
          Builder->setLength(&S, I, 1);
          break;
      }
    }
    // Offsets must come from this final layout, not from Described, because changed types and
    // lengths move the fields.
    TFbRef<IMessageMetadata> InMeta(Builder->getMetadata(&S));
    std::vector<unsigned char> InBuf(InMeta->getMessageLength(&S));
    for (unsigned I = 0; I < Count; ++I) {
      const TBinding& B = Plan[I];
      unsigned char* Data = InBuf.data() + InMeta->getOffset(&S, I);
      short* Null = reinterpret_cast<short*>(InBuf.data() + InMeta->getNullOffset(&S, I));
      *Null = B.As == TBinding::TAs::Null ? -1 : 0;
      switch (B.As) {
        case TBinding::TAs::Null: break;
        case TBinding::TAs::Text: {
          // Same form as in ReadColumn: two bytes of length, then the characters.
          const auto Len = static_cast<std::uint16_t>(B.Text.size());
          std::memcpy(Data, &Len, sizeof Len);
          std::memcpy(Data + 2, B.Text.data(), B.Text.size());
          break;
        }
        case TBinding::TAs::Long: std::memcpy(Data, &B.Long, sizeof B.Long); break;
        case TBinding::TAs::Double: std::memcpy(Data, &B.Double, sizeof B.Double); break;
        case TBinding::TAs::Timestamp: {
          const ISC_TIMESTAMP Ts = ToTimestamp(B.Stamp);
          std::memcpy(Data, &Ts, sizeof Ts);
          break;
        }
        case TBinding::TAs::Boolean: *Data = B.Boolean ? 1 : 0; break;
        case TBinding::TAs::Blob: {
          ISC_QUAD Id;
          // The blob is written before the statement runs, in the same transaction; the message
          // carries only its id.
          WriteBlob(S, Att, Tra, B.Text, &Id);
          std::memcpy(Data, &Id, sizeof Id);
          break;
        }
      }
    }

    TFbStatementResult Result;
    TFbRef<IMessageMetadata> OutMeta(Stmt->getOutputMetadata(&S));
    const unsigned Columns = OutMeta->getCount(&S);
    // The alias is the name given with AS, or the column's own name where there is none.
    for (unsigned I = 0; I < Columns; ++I) Result.FieldNames.emplace_back(OutMeta->getAlias(&S, I));
    std::vector<unsigned char> OutBuf(OutMeta->getMessageLength(&S));
    // Reads the row now in OutBuf. Each fetch overwrites that buffer, so the values are taken out
    // at once.
    auto TakeRow = [&] {
      std::vector<TAnyVariant> Row;
      for (unsigned I = 0; I < Columns; ++I) Row.push_back(ReadColumn(S, Att, Tra, OutMeta.Get(), I, OutBuf.data()));
      Result.Rows.push_back(std::move(Row));
    };
    if (Stmt->getFlags(&S) & IStatement::FLAG_HAS_CURSOR) {
      // The cursor lives just in this branch, so it is closed before the commit below.
      TCursorHolder Cursor(Stmt->openCursor(&S, Tra, InMeta.Get(), InBuf.data(), OutMeta.Get(), 0));
      while (Cursor->fetchNext(&S, OutBuf.data()) == IStatus::RESULT_OK) TakeRow();
    } else {
      // Statements without a cursor, such as INSERT. With RETURNING they have output columns, and
      // their single row arrives in OutBuf through this call.
      Stmt->execute(&S, Tra, InMeta.Get(), InBuf.data(), Columns > 0 ? OutMeta.Get() : nullptr,
                    Columns > 0 ? OutBuf.data() : nullptr);
      if (Columns > 0) TakeRow();
    }
    const ISC_UINT64 Affected = Stmt->getAffectedRecords(&S);
    // The engine counts in 64 bits; a larger count is held at the 32-bit maximum instead of
    // wrapping to a negative number.
    Result.RowsAffected = static_cast<std::int32_t>(
        std::min<ISC_UINT64>(Affected, static_cast<ISC_UINT64>(std::numeric_limits<std::int32_t>::max())));
    // Comes last, so an error in any earlier step, reading the rows included, rolls the statement
    // back.
    if (Own) Own->Commit(S);
    return Result;
  });
}

// ---- connection and transaction components ----

TFbConnection::TFbConnection() : FImpl(std::make_unique<TFbConnectionImpl>()) {}

TFbConnection::~TFbConnection() { Close(); }

// A parameter never set and one set to an empty string look the same to the caller.
std::string TFbConnection::Param(const std::string& AName) const {
  for (const auto& [Name, Value] : FParams)
    if (TxStr::SameText(Name, AName)) return Value;
  return {};
}

// Overwrites an existing entry, so a name is held once. An open connection does not notice the
// change, as parameters are read when it is opened or created.
void TFbConnection::SetParam(const std::string& AName, const std::string& AValue) {
  for (auto& [Name, Value] : FParams)
    if (TxStr::SameText(Name, AName)) {
      Value = AValue;
      return;
    }
  FParams.emplace_back(AName, AValue);
}

void TFbConnection::RemoveParam(const std::string& AName) {
  std::erase_if(FParams, [&](const auto& P) { return TxStr::SameText(P.first, AName); });
}

// Tells whether an attachment is held, not whether the server still answers.
bool TFbConnection::Connected() const { return FImpl->Attachment != nullptr; }

namespace {
// Builds the parameter block for attaching or, with ACreate, for creating. An empty Server decides
// for the engine inside this process; otherwise the remote provider is used, with a timeout and an
// optional role.
std::vector<unsigned char> MakeDpb(ThrowStatusWrapper& S, const TFbConnection& AConnection, bool ACreate) {
  IUtil* U = FbMaster()->getUtilInterface();
  TFbRef<IXpbBuilder> Dpb(U->getXpbBuilder(&S, IXpbBuilder::DPB, nullptr, 0));
  // Our paths are UTF-8 whatever the system's code page: a program folder
  // with Chinese characters must open too.
  Dpb->insertTag(&S, isc_dpb_utf8_filename);
  Dpb->insertString(&S, isc_dpb_user_name, AConnection.Param("User_Name").c_str());
  Dpb->insertString(&S, isc_dpb_password, AConnection.Param("Password").c_str());
  const std::string CharSet = AConnection.Param("CharacterSet");
  if (!CharSet.empty()) Dpb->insertString(&S, isc_dpb_lc_ctype, CharSet.c_str());
  if (AConnection.Param("Server").empty()) {
    Dpb->insertString(&S, isc_dpb_config, "Providers=Engine12");  // the engine in this process
  } else {
    // Without a timeout the client waits minutes on a server that accepts
    // and never answers; the wire is encrypted where the server can.
    std::string Timeout = AConnection.Param("ConnectTimeout");
    if (Timeout.empty()) Timeout = "5";
    const std::string Config = "Providers=Remote\nConnectionTimeout=" + Timeout + "\nWireCrypt=Enabled";
    Dpb->insertString(&S, isc_dpb_config, Config.c_str());
    // Firebird applies no role by itself; one not granted is ignored.
    const std::string Role = AConnection.Param("RoleName");
    if (!Role.empty()) Dpb->insertString(&S, isc_dpb_sql_role_name, Role.c_str());
  }
  if (ACreate) {
    // Page size and default character set are fixed when a database is created, so they are sent
    // only then.
    Dpb->insertInt(&S, isc_dpb_page_size, 16384);
    Dpb->insertString(&S, isc_dpb_set_db_charset, CharSet.empty() ? "UTF8" : CharSet.c_str());
  }
  const unsigned char* Buf = Dpb->getBuffer(&S);
  // Copied out because the buffer belongs to the builder, which is gone when this function
  // returns.
  return std::vector<unsigned char>(Buf, Buf + Dpb->getBufferLength(&S));
}

std::string AttachPath(const TFbConnection& AConnection) {
  const std::string Server = AConnection.Param("Server");
  if (Server.empty()) return AConnection.Param("Database");
  const std::string Port = AConnection.Param("Port");
  // Server "host", port "3051" and database "/data/k.fdb" give "host/3051:/data/k.fdb"; without a
  // port the slash is left out too.
  return Server + (Port.empty() ? std::string() : "/" + Port) + ":" + AConnection.Param("Database");
}
}  // namespace

void TFbConnection::CreateDatabase() {
  // The connection holds one attachment, so an open one is given up first. Afterwards it is
  // attached to the new database and needs no Open.
  if (Connected()) Close();
  FImpl->Attachment = Guarded([&](ThrowStatusWrapper& S) {
    const auto Dpb = MakeDpb(S, *this, true);
    TFbRef<IProvider> Provider(FbMaster()->getDispatcher());
    return Provider->createDatabase(&S, AttachPath(*this).c_str(), static_cast<unsigned>(Dpb.size()), Dpb.data());
  });
}

void TFbConnection::Open() {
  if (Connected()) return;
  // If attaching throws, the assignment does not happen and the connection stays closed.
  FImpl->Attachment = Guarded([&](ThrowStatusWrapper& S) {
    const auto Dpb = MakeDpb(S, *this, false);
    TFbRef<IProvider> Provider(FbMaster()->getDispatcher());
    return Provider->attachDatabase(&S, AttachPath(*this).c_str(), static_cast<unsigned>(Dpb.size()), Dpb.data());
  });
}

void TFbConnection::Abort() {
  IAttachment* Att = FImpl->Attachment;
  if (Att == nullptr) return;
  CheckStatusWrapper S(FbMaster()->getStatus());
  // Cuts off what the attachment is doing without waiting for it. The pointer is kept, so
  // Connected stays true and Close is still needed; an error is not reported.
  Att->cancelOperation(&S, fb_cancel_abort);
  S.dispose();
}

void TFbConnection::DropDatabase() {
  if (!Connected()) throw TFbError("not connected to a database");
  IAttachment* Att = FImpl->Attachment;
  // A dropped attachment is released by the engine.
  Guarded([&](ThrowStatusWrapper& S) { Att->dropDatabase(&S); });
  // Reached only when the drop succeeded; after a failure the connection still holds its
  // attachment.
  FImpl->Attachment = nullptr;
}

// The field is cleared before the holder detaches, so the connection counts as closed whatever
// happens. Without an attachment the holder does nothing, which makes a repeated Close harmless.
void TFbConnection::Close() {
  // The holder detaches, or releases the attachment when that fails.
  TAttachmentHolder Detached(std::exchange(FImpl->Attachment, nullptr));
}

TFbTransaction::TFbTransaction() : FImpl(std::make_unique<TFbTransactionImpl>()) {}

// Work not committed by now is lost.
TFbTransaction::~TFbTransaction() { Rollback(); }

bool TFbTransaction::Active() const { return FImpl->Transaction != nullptr; }

void TFbTransaction::StartTransaction() {
  // Transactions do not nest: a second start joins the running one, and a single Commit or
  // Rollback ends it.
  if (Active()) return;
  if (Connection == nullptr || !Connection->Connected()) throw TFbError("not connected to a database");
  IAttachment* Att = Connection->Impl().Attachment;
  FImpl->Transaction = Guarded([&](ThrowStatusWrapper& S) { return StartTransactionOn(S, Att); });
}

void TFbTransaction::Commit() {
  if (!Active()) return;
  ITransaction* Tra = FImpl->Transaction;
  Guarded([&](ThrowStatusWrapper& S) { Tra->commit(&S); });
  // A commit that throws leaves the transaction active, so the caller can still roll it back.
  FImpl->Transaction = nullptr;
}

// Never reports a failure, which lets the destructor call it; it does nothing when no transaction
// is active.
void TFbTransaction::Rollback() {
  // The holder rolls back, or releases the transaction when that fails.
  TTransactionHolder RolledBack(std::exchange(FImpl->Transaction, nullptr));
}

TDmDB::TDmDB() {
  // The transaction keeps the address of its sibling member, so it is valid only while this object
  // stays in place.
  FDTransaction1.Connection = &FDConnection1;
  // Not connected on creation: the connection opens when asked.
}
