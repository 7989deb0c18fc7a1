/*
 * Builds the address of the bottom page, reads an update request out of a page address, and turns
 * the references of a page into full web addresses. A reference is trimmed, tested by IsPlain, cut
 * up by Split, joined with the page's address by Resolve and then checked by ReadWebAddress;
 * Compose writes the result from the checked parts. The check comes after the joining, so relative
 * and absolute references meet the same rules. Pictures must also share the page's server, while
 * links may lead to another one.
 */
#include "core/ui/Unit_BottomPage.h"

#include <string_view>

#include "core/util/xStr.h"
#include "core/util/xUrl.h"
#include "core/util/xVersion.h"

namespace {
// The version as the decimal number prints: "1.2.0" is 1.20, shown "1.2".
std::string VersionNumberText(const std::string& AVersion) {
  std::string Text = VersionStrToDecimalText(AVersion);
  // Zeros are cut only behind a point, so "10" stays whole, while "1.20" becomes "1.2" and "2.00"
  // becomes "2." and then "2". The point also ends the loop before the text can run empty.
  if (Text.find('.') != std::string::npos) {
    while (Text.back() == '0') Text.pop_back();
    if (Text.back() == '.') Text.pop_back();
  }
  return Text;
}
}  // namespace

std::string BottomPageUrl(const std::string& AWebsiteNoSlash, const std::string& AVersion) {
  return TxUrl::AppendValue(AWebsiteNoSlash + "/_Client/Client_Quillet/bottom.aspx", "Version",
                            VersionNumberText(AVersion));
}

// The search ignores ASCII case and covers the whole address; when both words occur, asking wins
// over forcing.
TPageUpdateRequest UpdateRequestOfPage(const std::string& AUrl) {
  const std::string Url = TxStr::LowerCaseAscii(AUrl);
  if (Url.find("updateaction=ask") != std::string::npos) return TPageUpdateRequest::purAsk;
  if (Url.find("updateaction=force") != std::string::npos) return TPageUpdateRequest::purForce;
  return TPageUpdateRequest::purNone;
}

namespace {

// An address split as RFC 3986, appendix B, reads it.
struct TAddress {
  // The Has flags tell an empty part from an absent one: "page?" has a query that is empty, which
  // Compose writes back as "?" and which keeps Resolve from taking over the base's query.
  bool HasScheme = false;
  std::string Scheme;
  bool HasAuthority = false;
  std::string Authority;
  std::string Path;
  bool HasQuery = false;
  std::string Query;
  bool HasFragment = false;
  std::string Fragment;
};

bool IsAlpha(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHex(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

// Printable ASCII without the characters no address holds as they are;
// a "%" only before two hexadecimal digits.
bool IsPlain(const std::string& AText) {
  for (std::size_t I = 0; I < AText.size(); ++I) {
    const char C = AText[I];
    // Bytes above ASCII are negative where char is signed and fall to the first test; where it is
    // unsigned, the second one catches them.
    if (C <= ' ' || C >= 0x7F) return false;
    if (std::string_view("\\\"<>`{}|^").find(C) != std::string_view::npos) return false;
    if (C == '%' && (I + 2 >= AText.size() || !IsHex(AText[I + 1]) || !IsHex(AText[I + 2]))) return false;
  }
  return true;
}

// Cuts the parts off one by one until only the path is left. The order matters: the fragment goes
// before the query because it may hold a "?" itself, so "a#b?c" has the fragment "b?c" and no
// query.
TAddress Split(const std::string& AText) {
  TAddress A;
  std::string Rest = AText;
  const std::size_t Colon = Rest.find(':');
  const std::size_t Delimiter = Rest.find_first_of("/?#");
  // A colon ends a scheme only if it comes before the first "/", "?" or "#" and the text starts
  // with a letter: "a/b:c" is a plain path.
  if (Colon != std::string::npos && Colon > 0 && (Delimiter == std::string::npos || Colon < Delimiter) &&
      IsAlpha(Rest[0])) {
    bool SchemeChars = true;
    for (std::size_t I = 0; I < Colon; ++I)
      SchemeChars = SchemeChars && (IsAlpha(Rest[I]) || IsDigit(Rest[I]) || Rest[I] == '+' || Rest[I] == '-' ||
                                    Rest[I] == '.');
    if (SchemeChars) {
      A.HasScheme = true;
      A.Scheme = TxStr::LowerCaseAscii(Rest.substr(0, Colon));
      Rest.erase(0, Colon + 1);
    }
  }
  if (const std::size_t Hash = Rest.find('#'); Hash != std::string::npos) {
    A.HasFragment = true;
    A.Fragment = Rest.substr(Hash + 1);
    Rest.erase(Hash);
  }
  if (const std::size_t Question = Rest.find('?'); Question != std::string::npos) {
    A.HasQuery = true;
    A.Query = Rest.substr(Question + 1);
    Rest.erase(Question);
  }
  // Query and fragment are gone by now, so the authority runs to the next "/" or to the end:
  // "//h/p" gives "h" and "/p", "//h" gives "h" and an empty path.
  if (Rest.rfind("//", 0) == 0) {
    const std::size_t PathStart = Rest.find('/', 2);
    A.HasAuthority = true;
    A.Authority = Rest.substr(2, PathStart == std::string::npos ? std::string::npos : PathStart - 2);
    Rest = PathStart == std::string::npos ? std::string() : Rest.substr(PathStart);
  }
  A.Path = Rest;
  return A;
}

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(std::string AIn) {
  // Each round shortens AIn, so the loop ends. For "/a/b/../c", Out grows to "/a/b", then "/../c"
  // turns into "/c" and takes "/b" off Out, and the result is "/a/c". A ".." with nothing left to
  // take off is dropped: "/../x" gives "/x".
  std::string Out;
  while (!AIn.empty()) {
    if (AIn.rfind("../", 0) == 0) {
      AIn.erase(0, 3);
    } else if (AIn.rfind("./", 0) == 0) {
      AIn.erase(0, 2);
    } else if (AIn.rfind("/./", 0) == 0) {
      AIn.erase(0, 2);
    } else if (AIn == "/.") {
      AIn.erase(1);
    } else if (AIn.rfind("/../", 0) == 0 || AIn == "/..") {
      // In place: "/.." keeps its "/", "/../x" becomes "/x".
      if (AIn == "/..")
        AIn.erase(1);
      else
        AIn.erase(0, 3);
      const std::size_t Last = Out.rfind('/');
      Out.erase(Last == std::string::npos ? 0 : Last);
    } else if (AIn == "." || AIn == "..") {
      AIn.clear();
    } else {
      // The search starts at 1 so that a leading "/" moves together with its segment.
      const std::size_t Next = AIn.find('/', 1);
      const std::size_t Length = Next == std::string::npos ? AIn.size() : Next;
      Out += AIn.substr(0, Length);
      AIn.erase(0, Length);
    }
  }
  return Out;
}

// RFC 3986, section 5.2.2, with the base an absolute address.
TAddress Resolve(const TAddress& ABase, const TAddress& ARef) {
  TAddress T;
  // A reference with its own scheme takes nothing from the base, which may then be empty or no web
  // address at all.
  if (ARef.HasScheme) {
    T = ARef;
    T.Path = RemoveDotSegments(ARef.Path);
  } else {
    if (ARef.HasAuthority) {
      T.HasAuthority = true;
      T.Authority = ARef.Authority;
      T.Path = RemoveDotSegments(ARef.Path);
      T.HasQuery = ARef.HasQuery;
      T.Query = ARef.Query;
    } else {
      // With an empty path the base's path stays, and its query too unless the reference brings
      // one: on "/a/b?y=2", "?x=1" gives "/a/b?x=1" and "#top" gives "/a/b?y=2#top".
      if (ARef.Path.empty()) {
        T.Path = ABase.Path;
        T.HasQuery = ARef.HasQuery || ABase.HasQuery;
        T.Query = ARef.HasQuery ? ARef.Query : ABase.Query;
      } else {
        if (ARef.Path.front() == '/') {
          T.Path = RemoveDotSegments(ARef.Path);
        } else {
          // The base's path is kept up to and including its last "/", so "c.png" on "/a/b.aspx"
          // becomes "/a/c.png". A base with a server but no path counts as "/", or host and path
          // would run together.
          const std::string Merged =
              ABase.HasAuthority && ABase.Path.empty()
                  ? "/" + ARef.Path
                  : ABase.Path.substr(0, ABase.Path.rfind('/') == std::string::npos ? 0 : ABase.Path.rfind('/') + 1) +
                        ARef.Path;
          T.Path = RemoveDotSegments(Merged);
        }
        T.HasQuery = ARef.HasQuery;
        T.Query = ARef.Query;
      }
      T.HasAuthority = ABase.HasAuthority;
      T.Authority = ABase.Authority;
    }
    T.HasScheme = true;
    T.Scheme = ABase.Scheme;
  }
  // The fragment comes from the reference alone; the base's is not inherited, even when its path
  // and query are.
  T.HasFragment = ARef.HasFragment;
  T.Fragment = ARef.Fragment;
  return T;
}

// The server of a web address: host in small letters, the port as written
// ("" for none).
struct TServer {
  std::string Host;
  std::string Port;
};

// A host name, an IPv4 address or a bracketed IPv6 address, and a port;
// no user name.
bool ReadServer(const std::string& AAuthority, TServer& AServer) {
  std::string Host = AAuthority;
  std::string Port;
  if (!Host.empty() && Host.front() == '[') {
    const std::size_t Close = Host.find(']');
    // Close is 1 for "[]", a bracket pair without an address.
    if (Close == std::string::npos || Close == 1) return false;
    for (std::size_t I = 1; I < Close; ++I)
      if (!IsHex(Host[I]) && Host[I] != ':' && Host[I] != '.') return false;
    // Only a colon with a port may follow the bracket. "[::1]:80" gives the host "[::1]" and the
    // port "80"; the brackets stay because Compose writes the host back as it is.
    if (Close + 1 < Host.size()) {
      if (Host[Close + 1] != ':') return false;
      Port = Host.substr(Close + 2);
      if (Port.empty()) return false;
    }
    Host.erase(Close + 1);
  } else {
    if (const std::size_t Colon = Host.find(':'); Colon != std::string::npos) {
      Port = Host.substr(Colon + 1);
      Host.erase(Colon);
      if (Port.empty()) return false;
    }
    if (Host.empty()) return false;
    // A user name fails here by its "@"; one with a password, "u:1@h", leaves "1@h" as the port
    // and fails the digit test below.
    for (const char C : Host)
      if (!IsAlpha(C) && !IsDigit(C) && C != '.' && C != '-') return false;
  }
  // At most five characters, all of them digits: this keeps std::stoi below from overflowing or
  // throwing.
  if (Port.size() > 5) return false;
  for (const char C : Port)
    if (!IsDigit(C)) return false;
  if (!Port.empty() && std::stoi(Port) > 65535) return false;
  AServer = {TxStr::LowerCaseAscii(Host), Port};
  return true;
}

bool IsWebScheme(const std::string& AScheme) { return AScheme == "http" || AScheme == "https"; }

// A web address as it is used from here on; false when it is none.
bool ReadWebAddress(const TAddress& AAddress, TServer& AServer) {
  return AAddress.HasScheme && IsWebScheme(AAddress.Scheme) && AAddress.HasAuthority &&
         ReadServer(AAddress.Authority, AServer);
}

std::string Compose(const TAddress& AAddress, const TServer& AServer, bool AWithFragment) {
  std::string Text = AAddress.Scheme + "://" + AServer.Host;
  if (!AServer.Port.empty()) Text += ":" + AServer.Port;
  // A missing path is written as "/", so a bare server and the same server with "/" give the same
  // text.
  Text += AAddress.Path.empty() ? "/" : AAddress.Path;
  if (AAddress.HasQuery) Text += "?" + AAddress.Query;
  if (AWithFragment && AAddress.HasFragment) Text += "#" + AAddress.Fragment;
  return Text;
}

std::string EffectivePort(const std::string& AScheme, const std::string& APort) {
  // The round trip through a number drops leading zeros, so "0443" equals "443". The port must
  // have passed ReadServer, which rules out text std::stoi cannot read.
  if (!APort.empty()) return std::to_string(std::stoi(APort));
  return AScheme == "https" ? "443" : "80";
}

// A reference of the page resolved against the page's address.
struct TResolved {
  // The page's own address is a web address (its server known).
  bool PageIsWeb = false;
  TAddress Page;
  TServer PageServer;
  TAddress Address;
  TServer Server;
};

// False when no web address comes out. An absolute web address needs no
// page to stand on.
bool ResolveOnPage(const std::string& APageUrl, const std::string& AReference, TResolved& AOut) {
  const std::string Page = TxStr::Trim(APageUrl);
  const std::string Reference = TxStr::Trim(AReference);
  // An empty page address passes IsPlain and merely leaves PageIsWeb false, so an absolute
  // reference still works without a page.
  if (!IsPlain(Page) || !IsPlain(Reference)) return false;
  AOut.Page = Split(Page);
  AOut.PageIsWeb = ReadWebAddress(AOut.Page, AOut.PageServer);
  const TAddress Ref = Split(Reference);
  if (!AOut.PageIsWeb && !Ref.HasScheme) return false;
  AOut.Address = Resolve(AOut.Page, Ref);
  // The joined address is tested once more, because a reference may bring another scheme or a
  // server that ReadServer refuses.
  return ReadWebAddress(AOut.Address, AOut.Server);
}

}  // namespace

std::string ResolveBottomPageAddress(const std::string& APageUrl, const std::string& AReference) {
  TResolved R;
  if (!ResolveOnPage(APageUrl, AReference, R)) return {};
  return Compose(R.Address, R.Server, true);
}

std::string BottomPagePictureUrl(const std::string& APageUrl, const std::string& ASource) {
  // An empty source would name the page itself.
  if (TxStr::Trim(ASource).empty()) return {};
  TResolved R;
  // PageIsWeb is needed besides the result: an absolute picture address resolves without a page,
  // but then there is no server to compare it with.
  if (!ResolveOnPage(APageUrl, ASource, R) || !R.PageIsWeb) return {};
  // Scheme and host are in small letters on both sides by now. Ports are compared by the number in
  // effect, so https without a port matches https with 443.
  if (R.Address.Scheme != R.Page.Scheme || R.Server.Host != R.PageServer.Host ||
      EffectivePort(R.Address.Scheme, R.Server.Port) != EffectivePort(R.Page.Scheme, R.PageServer.Port))
    return {};
  return Compose(R.Address, R.Server, false);
}

std::string BottomPageLinkUrl(const std::string& APageUrl, const std::string& AHref) {
  if (TxStr::Trim(AHref).empty()) return {};
  return ResolveBottomPageAddress(APageUrl, AHref);
}
