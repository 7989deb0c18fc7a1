/*
 * Reads a version text as a decimal number, collecting digits first as text and converting them
 * afterwards.
 */
#include "core/util/xVersion.h"

#include <cstdlib>

std::string VersionStrToDecimalText(std::string_view AVersion) {
  std::string Whole;
  std::string Fraction;
  bool AfterDot = false;
  for (char C : AVersion) {
    if (C == '.') {
      AfterDot = true;
    } else if (C >= '0' && C <= '9') {
      (AfterDot ? Fraction : Whole) += C;
    }
  }
  if (Whole.empty() && Fraction.empty()) return std::string(1, '0');
  // A missing integer part becomes 0, so ".5" gives "0.5"; "3." gives "3" without a dot.
  std::string Text = Whole.empty() ? std::string(1, '0') : Whole;
  if (!Fraction.empty()) Text += "." + Fraction;
  return Text;
}

double VersionStrToFloat(std::string_view AVersion) {
  return std::strtod(VersionStrToDecimalText(AVersion).c_str(), nullptr);
}
