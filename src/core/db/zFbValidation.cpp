#include "core/db/zFbValidation.h"

#include <ibase.h>

#include <cstdlib>
#include <memory>

#include "core/db/zAnyDB_Firedac.h"
#include "core/db/zFbClient.h"
#include "core/db/zFirebirdConnectionParams.h"
#include "core/util/xStr.h"

using namespace Firebird;

namespace {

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
      std::size_t Start = Line.rfind(':', At);
      AReport.ErrorCount += std::atoi(Line.c_str() + (Start == std::string::npos ? 0 : Start + 1));
    } else if (Line.find("Error:") != std::string::npos) {
      Found = true;
    }
  }
  if (Found && AReport.ErrorCount == 0) AReport.ErrorCount = 1;
  AReport.Damaged = Found;
}

TValidationReport TFbValidation::Run(const std::string& AFdbFilePath) {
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
      const unsigned Length = Buffer[1] | (Buffer[2] << 8);
      if (Length == 0 || Length > sizeof Buffer - 3) break;
      const std::string Line = TxStr::Trim(std::string(reinterpret_cast<const char*>(Buffer + 3), Length));
      if (!Line.empty()) Report.Lines.push_back(Line);
    }
    Service->detach(&S);
    Service = nullptr;
    Report.Ran = true;
    ReadLines(Report);
  } catch (const FbException& E) {
    Report.Problem = StatusText(E.getStatus());
    if (Service != nullptr) {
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
