#pragma once
#include <string>

// The small page at the bottom of the panel, from the maker's web site.
std::string BottomPageUrl(const std::string& AWebsiteNoSlash, const std::string& AVersion);

// What a finished page's address asks of the program.
enum class TPageUpdateRequest { purNone, purAsk, purForce };
TPageUpdateRequest UpdateRequestOfPage(const std::string& AUrl);

// The page and each of its pictures: no larger than this, and given up
// after this long without a byte.
inline constexpr long long BottomPageMaxBytes = 1024 * 1024;
inline constexpr int BottomPageTimeoutMs = 8000;
// Pictures fetched for one page; further ones stay empty.
inline constexpr int BottomPageMaxPictures = 16;
// A picture wider or taller than this is not decoded.
inline constexpr int BottomPageMaxPictureSide = 2048;

// AReference resolved against APageUrl as a browser resolves a page's
// addresses (RFC 3986, section 5.2), always an http or https address;
// "" when either cannot be read as such. The page's addresses are taken
// plainly: no user name, no blanks, no backslashes, nothing outside
// printable ASCII (a percent-encoded byte is fine).
std::string ResolveBottomPageAddress(const std::string& APageUrl, const std::string& AReference);
// Where a picture the page names is fetched from: only from the page's own
// server (scheme, host and port), without the fragment. "" refuses it:
// nothing else is ever read, least of all a local file.
std::string BottomPagePictureUrl(const std::string& APageUrl, const std::string& ASource);
// Where a link the agent clicked opens in the browser: any http or https
// address; "" keeps it closed.
std::string BottomPageLinkUrl(const std::string& APageUrl, const std::string& AHref);
