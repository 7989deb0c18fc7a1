/*
 * Checks a database file with the engine's validation service and condenses the output into a
 * report. RunHere drives the service inside this process; RunApart starts a separate checking
 * program, so that an engine crash ends only that program. WriteReport turns a report into text
 * and an exit code, and ReadRun turns such text and code back into a report. Both routes pass
 * their lines through ReadLines, which derives the error count and the damage flag.
 */
#include "core/db/zFbValidation.h"

#include <ibase.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "core/db/zAnyDB_Firedac.h"
#include "core/db/zFbClient.h"
#include "core/db/zFirebirdConnectionParams.h"
#include "core/util/xStr.h"

using namespace Firebird;

namespace {

// Disposes the builder on scope exit, also when a call on the throwing status wrapper leaves the
// block early.
struct TXpbRelease {
  void operator()(IXpbBuilder* P) const { P->dispose(); }
};
using TXpb = std::unique_ptr<IXpbBuilder, TXpbRelease>;

std::string StatusText(const IStatus* AStatus) {
  char Buf[2048];
  FbMaster()->getUtilInterface()->formatStatus(Buf, sizeof Buf, const_cast<IStatus*>(AStatus));
  return Buf;
}

}  // namespace

void TFbValidation::ReadLines(TValidationReport& AReport) {
  AReport.ErrorCount = 0;
  bool Found = false;
  for (const std::string& Line : AReport.Lines) {
    // "Error: Page 186 wrong type …" per fault, "Relation 128 (X) : 2 ERRORS found" per table.
    const std::size_t At = Line.find("ERRORS found");
    if (At != std::string::npos) {
      Found = true;
      // The count stands between the last colon before the phrase and the phrase itself: "Relation
      // 128 (X) : 2 ERRORS found" yields 2. Tables add up, so a further line with 3 makes the
      // total 5.
      std::size_t Start = Line.rfind(':', At);
      AReport.ErrorCount += std::atoi(Line.c_str() + (Start == std::string::npos ? 0 : Start + 1));
    } else if (Line.find("Error:") != std::string::npos) {
      Found = true;
    }
  }
  // Fault lines alone add nothing to the count. A report with just an "Error:" line and no table
  // summary would end at 0, so it is raised to 1 to agree with Damaged.
  if (Found && AReport.ErrorCount == 0) AReport.ErrorCount = 1;
  AReport.Damaged = Found;
}

TValidationReport TFbValidation::RunHere(const std::string& AFdbFilePath) {
  TValidationReport Report;
  IMaster* Master = FbMaster();
  IUtil* Util = Master->getUtilInterface();
  ThrowStatusWrapper S(Master->getStatus());
  IService* Service = nullptr;
  try {
    TXpb Attach(Util->getXpbBuilder(&S, IXpbBuilder::SPB_ATTACH, nullptr, 0));
    Attach->insertString(&S, isc_spb_user_name, TFirebirdConnectionParams::DefaultUserName().c_str());
    Attach->insertString(&S, isc_spb_password, TFirebirdConnectionParams::DefaultPassword().c_str());
    Attach->insertString(&S, isc_spb_config, "Providers=Engine12");  // the engine in this process
    IProvider* Provider = Master->getDispatcher();
    Service = Provider->attachServiceManager(&S, "service_mgr", Attach->getBufferLength(&S), Attach->getBuffer(&S));
    Provider->release();
    TXpb Start(Util->getXpbBuilder(&S, IXpbBuilder::SPB_START, nullptr, 0));
    Start->insertTag(&S, isc_action_svc_validate);
    Start->insertString(&S, isc_spb_dbname, AFdbFilePath.c_str());
    Service->start(&S, Start->getBufferLength(&S), Start->getBuffer(&S));
    const unsigned char Request[] = {isc_info_svc_line};
    unsigned char Buffer[8192];
    for (;;) {
      Service->query(&S, 0, nullptr, sizeof Request, Request, sizeof Buffer, Buffer);
      if (Buffer[0] != isc_info_svc_line) break;
      // A reply is a tag byte, a two-byte length with the low byte first, then the text: length
      // bytes 44 and 1 mean 44 + 256 = 300. A zero length ends the loop, and the upper limit of
      // 8189 keeps the read inside Buffer.
      const unsigned Length = Buffer[1] | (Buffer[2] << 8);
      if (Length == 0 || Length > sizeof Buffer - 3) break;
      const std::string Line = TxStr::Trim(std::string(reinterpret_cast<const char*>(Buffer + 3), Length));
      if (!Line.empty()) Report.Lines.push_back(Line);
    }
    Service->detach(&S);
    Service = nullptr;
    // Set only after all output is read and the service is detached; an engine error before this
    // leaves Ran unset and fills Problem instead.
    Report.Ran = true;
    ReadLines(Report);
  } catch (const FbException& E) {
    Report.Problem = StatusText(E.getStatus());
    if (Service != nullptr) {
      // A separate, non-throwing status: a failing detach here can neither escape the handler nor
      // disturb the text already taken from E.
      CheckStatusWrapper Ignored(Master->getStatus());
      Service->detach(&Ignored);
      Ignored.dispose();
    }
    // A file the engine cannot read as a database is damaged too.
    Report.Damaged = TAnyDB_Firedac::IsDamagedFileError(Report.Problem);
  }
  S.dispose();
  return Report;
}

namespace {

// The checking program's exit codes.
constexpr int ExitRan = 0;
constexpr int ExitRefused = 1;

}  // namespace

// The exit code tells whether the check ran, not whether the file is sound: a damaged file also
// gives ExitRan, and its faults travel as lines that ReadRun counts again.
int TFbValidation::WriteReport(const TValidationReport& AReport, std::string& AOutput) {
  AOutput.clear();
  if (!AReport.Ran) {
    AOutput = AReport.Problem + "\n";
    return ExitRefused;
  }
  for (const std::string& Line : AReport.Lines) AOutput += Line + "\n";
  return ExitRan;
}

TValidationReport TFbValidation::ReadRun(const TProgramRun& ARun) {
  TValidationReport Report;
  std::vector<std::string> Lines;
  std::istringstream In(ARun.Output);
  for (std::string Line; std::getline(In, Line);)
    if (const std::string Trimmed = TxStr::Trim(Line); !Trimmed.empty()) Lines.push_back(Trimmed);
  switch (ARun.End) {
    case TProgramEnd::peNotStarted: Report.Problem = "检查程序没有启动。"; break;
    case TProgramEnd::peTimedOut: Report.Problem = "检查超过了时间限制还没有结束，已经停止。"; break;
    case TProgramEnd::peStopped: Report.Problem = "检查程序被外部结束了。"; break;
    case TProgramEnd::peCrashed:
      // The engine fell over reading the file: a strong sign of a damaged page.
      Report.Crashed = true;
      Report.Damaged = true;
      Report.Lines = std::move(Lines);
      Report.Problem = "检查程序读取文件时崩溃了。";
      break;
    case TProgramEnd::peExited:
      if (ARun.ExitCode == ExitRan) {
        Report.Ran = true;
        Report.Lines = std::move(Lines);
        ReadLines(Report);
      } else if (ARun.ExitCode == ExitRefused) {
        // Joins the lines with single spaces, so "a" and "b" become "a b", before the text is
        // tested for a damaged file.
        for (const std::string& Line : Lines) Report.Problem += (Report.Problem.empty() ? "" : " ") + Line;
        // A file the engine cannot read as a database is damaged too.
        Report.Damaged = TAnyDB_Firedac::IsDamagedFileError(Report.Problem);
      } else {
        Report.Problem = "检查程序没有正常结束（代码 " + std::to_string(ARun.ExitCode) + "）。";
      }
      break;
  }
  return Report;
}

TValidationReport TFbValidation::RunApart(const std::string& ACheckProgram, const std::string& AFdbFilePath,
                                          TSystemServices& ASystem, int ATimeoutMilliseconds,
                                          const std::atomic<bool>* AStop) {
  TValidationReport Report = ReadRun(ASystem.RunProgram(ACheckProgram, {AFdbFilePath}, ATimeoutMilliseconds, AStop));
  // One crash may have other causes; a damaged page brings the engine down
  // again at the same place.
  if (Report.Crashed) {
    // The second run gets the full time limit again, so the call can take twice as long. Any
    // outcome but another crash replaces the first report, even a timeout.
    TValidationReport Again = ReadRun(ASystem.RunProgram(ACheckProgram, {AFdbFilePath}, ATimeoutMilliseconds, AStop));
    if (!Again.Crashed) return Again;
  }
  return Report;
}

int TFbValidation::TimeoutMilliseconds(std::uintmax_t AFileBytes) {
  // The engine checks a 10,000-reply file in tens of milliseconds: a check
  // slower than 8 MB a second is stuck, not at work.
  constexpr std::uintmax_t BytesPerSecond = 8u << 20;
  constexpr std::uintmax_t MaxSeconds = 3600;
  // An 800 MB file gets 120 + 100 = 220 seconds, returned as 220000; below 8 MB the division gives
  // 0 and 120 remain. Capping before the cast keeps the result at 3600000 or less, which fits an
  // int.
  const std::uintmax_t Seconds = std::min<std::uintmax_t>(120 + AFileBytes / BytesPerSecond, MaxSeconds);
  return static_cast<int>(Seconds * 1000);
}
