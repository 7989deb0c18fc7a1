#pragma once
#include <string>
#include <string_view>

// Dotted version texts as numbers: the digits before the first dot are the
// integer part, all later digits in order the fraction ("1.2.0" is 1.20,
// "1.10.0" is 1.100). Characters other than digits and dots are ignored; a
// text without digits gives 0.
double VersionStrToFloat(std::string_view AVersion);
// The same number as decimal text ("1.2.0" gives "1.20").
std::string VersionStrToDecimalText(std::string_view AVersion);
