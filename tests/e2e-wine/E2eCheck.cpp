/*
 * Counts the checks that pass, collects those that fail, and writes each outcome to a result file
 * as it happens. Section sets the prefix under which later failures are stored, and Finish lists
 * them again and returns 0 only when there are none.
 */
#include "E2eCheck.h"

#include <cwchar>

TE2eChecks::TE2eChecks(const std::wstring& AResultFile) : FFile(_wfopen(AResultFile.c_str(), L"wb")) {}

TE2eChecks::~TE2eChecks() {
  if (FFile) std::fclose(FFile);
}

void TE2eChecks::Write(const std::string& ALine) {
  if (FFile) {
    std::fputs((ALine + "\n").c_str(), FFile);
    // Flushed after each line, so what was recorded survives a crash or a kill of the driver.
    std::fflush(FFile);
  }
}

void TE2eChecks::Section(const std::string& AName) {
  FSection = AName;
  Write("== " + AName);
}

bool TE2eChecks::Expect(bool AOk, const std::string& AWhat, const std::string& ADetail) {
  if (AOk) {
    ++FPassed;
    Write("  ok    " + AWhat);
  } else {
    FFailures.push_back(FSection + ": " + AWhat + (ADetail.empty() ? "" : " (" + ADetail + ")"));
    Write("  FAIL  " + AWhat + (ADetail.empty() ? "" : " (" + ADetail + ")"));
  }
  return AOk;
}

void TE2eChecks::Note(const std::string& AText) { Write("  note  " + AText); }

int TE2eChecks::Finish() {
  Write("");
  Write("e2e-wine: " + std::to_string(FPassed) + " checks passed, " + std::to_string(FFailures.size()) + " failed");
  for (const auto& F : FFailures) Write("  failed: " + F);
  Write(FFailures.empty() ? "e2e-wine: PASS" : "e2e-wine: FAIL");
  return FFailures.empty() ? 0 : 1;
}
