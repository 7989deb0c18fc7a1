#pragma once
// Helpers of the Wine end-to-end driver: test pictures, the fake
// messenger's log and commands, waiting while messages are pumped.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

std::wstring Widen(const std::string& AText);
std::string Narrow(const std::wstring& AText);

// Pumps this thread's messages until APredicate holds or ADeadlineMs passed.
// The deadline only ends a wait that would otherwise hang; it is no check.
bool WaitUntil(const std::function<bool()>& APredicate, DWORD ADeadlineMs = 20000);
// Pumps messages for a number of short rounds.
void PumpFor(int ARounds);

// A solid picture of the test colour, written in each format.
inline constexpr int PictureWidth = 48;
inline constexpr int PictureHeight = 32;
inline constexpr std::uint8_t PictureR = 0x20, PictureG = 0x80, PictureB = 0xE0;
bool WriteBmp(const std::wstring& APath);
bool WriteGif(const std::wstring& APath);
// Through the system's image encoders (PNG or JPEG container).
bool WriteWithEncoder(const std::wstring& APath, const GUID& AContainer);
// A PNG of three vertical bands (see TransparentBands), with an alpha channel.
struct TBand {
  std::uint8_t R, G, B, Alpha;
};
inline constexpr TBand TransparentBands[3] = {
    {0x00, 0x00, 0x00, 0x00},  // fully transparent over black
    {0xFF, 0x00, 0x00, 0x80},  // half transparent red
    {PictureR, PictureG, PictureB, 0xFF},
};
bool WriteTransparentPng(const std::wstring& APath);
// 0xRRGGBB of a pixel of a 24-bit CF_DIB block, y counted from the top.
std::optional<std::uint32_t> DibPixel(const std::vector<std::uint8_t>& ADib, int AX, int AY);
// A small CF_DIB block of its own colour (the agent's picture).
std::vector<std::uint8_t> MakeDib(int AWidth, int AHeight, std::uint8_t AR, std::uint8_t AG, std::uint8_t AB);
bool WriteBytes(const std::wstring& APath, const std::string& ABytes);
bool FileExists(const std::wstring& APath);

// The fake messenger's log: one record per line, fields split by tabs.
class TFakeLog {
 public:
  explicit TFakeLog(std::wstring APath) : FPath(std::move(APath)) {}
  std::vector<std::vector<std::string>> Records() const;
  std::size_t Count() const { return Records().size(); }
  // The first record from index AFrom on for which APredicate holds; waits.
  std::optional<std::vector<std::string>> WaitFor(
      std::size_t AFrom, const std::function<bool(const std::vector<std::string>&)>& APredicate) const;
  // Records from AFrom on whose first two fields are AKind and ATag.
  std::vector<std::vector<std::string>> Select(std::size_t AFrom, const std::string& AKind,
                                               const std::string& ATag) const;

 private:
  std::wstring FPath;
};

std::string Unescape(const std::string& AText);

// Sends a command to the control window of a fake messenger: the classic
// one, or the copy running as AProgram ("Weixin.exe").
LRESULT FakeCommand(UINT ACommand, WPARAM AWParam, const wchar_t* AProgram = nullptr);

}  // namespace e2e
