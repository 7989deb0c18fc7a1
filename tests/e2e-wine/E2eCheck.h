#pragma once
// A small check harness for the Wine end-to-end driver (GoogleTest is not
// available for MinGW-w64 on Debian). Results go to a UTF-8 file as well as
// to the standard output.
#include <cstdio>
#include <string>
#include <vector>

class TE2eChecks {
 public:
  explicit TE2eChecks(const std::wstring& AResultFile);
  ~TE2eChecks();
  TE2eChecks(const TE2eChecks&) = delete;
  TE2eChecks& operator=(const TE2eChecks&) = delete;

  void Section(const std::string& AName);
  // Records one check; false when it failed.
  bool Expect(bool AOk, const std::string& AWhat, const std::string& ADetail = {});
  template <class A, class B>
  bool ExpectEq(const A& AActual, const B& AExpected, const std::string& AWhat) {
    return Expect(AActual == AExpected, AWhat, "got [" + ToText(AActual) + "], expected [" + ToText(AExpected) + "]");
  }
  void Note(const std::string& AText);
  // Prints the summary; the process's exit code.
  int Finish();

 private:
  static std::string ToText(const std::string& S) { return S; }
  static std::string ToText(const char* S) { return S; }
  static std::string ToText(bool B) { return B ? "true" : "false"; }
  template <class T>
  static std::string ToText(const T& V) {
    return std::to_string(V);
  }
  void Write(const std::string& ALine);

  std::FILE* FFile = nullptr;
  std::string FSection;
  int FPassed = 0;
  std::vector<std::string> FFailures;
};
