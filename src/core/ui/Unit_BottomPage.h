#pragma once
#include <string>

// The small page at the bottom of the panel, from the maker's web site.
std::string BottomPageUrl(const std::string& AWebsiteNoSlash, const std::string& AVersion);

// What a finished page's address asks of the program.
enum class TPageUpdateRequest { purNone, purAsk, purForce };
TPageUpdateRequest UpdateRequestOfPage(const std::string& AUrl);
