/*
 * Reads, writes, saves and restores the Windows clipboard on behalf of a message-only window.
 * Access to the content goes through a session object that retries while another program holds the
 * clipboard and closes it at the end of the scope. A write empties the clipboard, which makes the
 * window its owner, and then hands over data that belongs to the system once accepted. Snapshots
 * keep formats by name, and restoring turns the names back into ids.
 */
#include "platform/win32/zClipboard_Win32.h"

#include "platform/win32/zWin32Util.h"

#include <shlobj.h>

#include <array>
#include <cstring>
#include <string_view>

#include "platform/win32/zPicture_Win32.h"

namespace {

// Another program (a messenger reading what we pasted, a clipboard viewer)
// may hold the clipboard for a moment: wait up to half a second.
constexpr int OpenAttempts = 25;
constexpr DWORD OpenRetryMs = 20;

const wchar_t OwnerClassName[] = L"QuilletClipboardOwner";

// One predefined format. Windows gives no name for these ids, so the table supplies the one that
// snapshots store.
struct TStandardFormat {
  UINT Id;
  const char* Name;
  bool Carried;  // an HGLOBAL we can copy as bytes
};

// CF_BITMAP, CF_PALETTE, CF_METAFILEPICT and the display formats hold GDI
// handles, not memory: they are not carried (the system makes CF_BITMAP
// from CF_DIB again). CF_ENHMETAFILE is carried through its bits.
constexpr std::array<TStandardFormat, 18> StandardFormats{{
    {CF_TEXT, "CF_TEXT", true},
    {CF_BITMAP, "CF_BITMAP", false},
    {CF_METAFILEPICT, "CF_METAFILEPICT", false},
    {CF_SYLK, "CF_SYLK", true},
    {CF_DIF, "CF_DIF", true},
    {CF_TIFF, "CF_TIFF", true},
    {CF_OEMTEXT, "CF_OEMTEXT", true},
    {CF_DIB, "CF_DIB", true},
    {CF_PALETTE, "CF_PALETTE", false},
    {CF_PENDATA, "CF_PENDATA", true},
    {CF_RIFF, "CF_RIFF", true},
    {CF_WAVE, "CF_WAVE", true},
    {CF_UNICODETEXT, "CF_UNICODETEXT", true},
    {CF_ENHMETAFILE, "CF_ENHMETAFILE", true},
    {CF_HDROP, "CF_HDROP", true},
    {CF_LOCALE, "CF_LOCALE", true},
    {CF_DIBV5, "CF_DIBV5", true},
    {CF_DSPTEXT, "CF_DSPTEXT", true},
}};

// Null means that the id is not in the table: a registered or private format, or a predefined one
// left out of it.
const TStandardFormat* StandardById(UINT AId) {
  for (const auto& F : StandardFormats)
    if (F.Id == AId) return &F;
  return nullptr;
}

// 0 when the name is neither standard nor registrable.
UINT FormatIdByName(const std::string& AName) {
  for (const auto& F : StandardFormats)
    if (AName == F.Name) return F.Id;
  if (AName.empty()) return 0;
  return RegisterClipboardFormatW(win32::Widen(AName).c_str());
}

// The reverse of FormatIdByName. Registered formats have ids from 0xC000 up, and only those have a
// name to ask Windows for. An empty result makes TakeSnapshot skip the format.
std::string FormatName(UINT AId) {
  if (const auto* F = StandardById(AId)) return F->Name;
  if (AId >= 0xC000) {
    wchar_t Buffer[256] = {};
    const int Length = GetClipboardFormatNameW(AId, Buffer, 256);
    if (Length > 0) return win32::NarrowBuffer(Buffer, static_cast<std::size_t>(Length));
  }
  return {};
}

// OpenClipboard for the lifetime of the object.
class TClipboardSession {
 public:
  // The window matters for writing: EmptyClipboard makes it the owner, and SetClipboardData fails
  // after an emptying without one. When the tries run out the object still exists, so callers must
  // check IsOpen.
  explicit TClipboardSession(HWND AOwner) {
    for (int i = 0; i < OpenAttempts; ++i) {
      if (OpenClipboard(AOwner)) {
        FOpen = true;
        return;
      }
      Sleep(OpenRetryMs);
    }
  }
  // A session that never got the clipboard must not close it.
  ~TClipboardSession() {
    if (FOpen) CloseClipboard();
  }
  TClipboardSession(const TClipboardSession&) = delete;
  TClipboardSession& operator=(const TClipboardSession&) = delete;
  bool IsOpen() const { return FOpen; }

 private:
  bool FOpen = false;
};

// Needs an open session, and an emptied clipboard when the content is being replaced. Id 0 is what
// a failed registration returns.
bool PutBytes(UINT AFormat, const void* AData, std::size_t ASize) {
  if (AFormat == 0) return false;
  win32::TGlobalBlock Block(ASize);
  if (!Block || !Block.Fill(AData, ASize)) return false;
  // Ownership passes to the system only when this call succeeds, so Release must not come before
  // it.
  if (!SetClipboardData(AFormat, Block.Get())) return false;
  Block.Release();  // the clipboard owns it now
  return true;
}

// Registering a name that already exists returns the same id, so this can be called again for each
// write.
bool PutDword(const wchar_t* AFormatName, DWORD AValue) {
  return PutBytes(RegisterClipboardFormatW(AFormatName), &AValue, sizeof AValue);
}

// Clipboard-history tools and cloud clipboards skip content marked so.
bool PutTemporaryMarks() {
  const BYTE None = 0;
  // This format counts by its presence, so no bytes go with it; the two below carry a DWORD in
  // which 0 means no.
  bool Ok = PutBytes(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"), &None, 0);
  // The call stands left of && so that it runs even when an earlier mark failed.
  Ok = PutDword(L"CanIncludeInClipboardHistory", 0) && Ok;
  Ok = PutDword(L"CanUploadToCloudClipboard", 0) && Ok;
  return Ok;
}

// Needs an open session. The handle still belongs to the clipboard, so its bytes are copied out
// and the handle is not freed.
std::optional<std::vector<std::uint8_t>> ReadFormat(UINT AId) {
  HANDLE Data = GetClipboardData(AId);
  if (!Data) return std::nullopt;
  if (AId == CF_ENHMETAFILE) {
    const auto Meta = static_cast<HENHMETAFILE>(Data);
    // An enhanced metafile is a GDI handle that cannot be locked like memory: the first call gives
    // the size, the second copies the bits.
    const UINT Size = GetEnhMetaFileBits(Meta, 0, nullptr);
    if (Size == 0) return std::nullopt;
    std::vector<std::uint8_t> Bytes(Size);
    if (GetEnhMetaFileBits(Meta, Size, Bytes.data()) != Size) return std::nullopt;
    return Bytes;
  }
  win32::TGlobalLock Lock(Data);
  if (!Lock.Data()) return std::nullopt;
  const auto* Begin = static_cast<const std::uint8_t*>(Lock.Data());
  return std::vector<std::uint8_t>(Begin, Begin + Lock.Size());
}

bool PutFormat(UINT AId, const std::vector<std::uint8_t>& AData) {
  // Takes the bits that ReadFormat saved and makes a new metafile of them, since this format needs
  // a handle rather than a memory block.
  if (AId == CF_ENHMETAFILE) {
    HENHMETAFILE Meta = SetEnhMetaFileBits(static_cast<UINT>(AData.size()), AData.data());
    if (!Meta) return false;
    if (SetClipboardData(CF_ENHMETAFILE, Meta)) return true;
    // The clipboard refused the handle, so it is still ours to delete.
    DeleteEnhMetaFile(Meta);
    return false;
  }
  return PutBytes(AId, AData.data(), AData.size());
}

}  // namespace

// Holds the window for the clipboard object's lifetime. HWND_MESSAGE keeps it off the screen and
// away from broadcast messages.
struct TClipboard_Win32::TImpl {
  HWND Owner = nullptr;

  TImpl() {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = DefWindowProcW;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = OwnerClassName;
    RegisterClassExW(&Class);  // fails harmlessly when a second instance registers it again
    Owner = CreateWindowExW(0, OwnerClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
  }
  ~TImpl() {
    // DestroyWindow works only on the thread that created the window, so the object must be
    // destroyed where it was made.
    if (Owner) DestroyWindow(Owner);
  }
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
};

TClipboard_Win32::TClipboard_Win32() : FImpl(std::make_unique<TImpl>()) {}
TClipboard_Win32::~TClipboard_Win32() = default;

std::optional<std::string> TClipboard_Win32::ReadText() {
  // Asked without opening the clipboard, so a clipboard without text costs no retries. Text that a
  // program put only as CF_TEXT counts too, because Windows converts it.
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  TClipboardSession Session(FImpl->Owner);
  if (!Session.IsOpen()) return std::nullopt;
  HANDLE Data = GetClipboardData(CF_UNICODETEXT);
  if (!Data) return std::nullopt;
  win32::TGlobalLock Lock(Data);
  if (!Lock.Data()) return std::nullopt;
  // The lock's size is in bytes and is turned into UTF-16 units here: 12 bytes make 6 units.
  return win32::NarrowBuffer(static_cast<const wchar_t*>(Lock.Data()), Lock.Size() / sizeof(wchar_t));
}

bool TClipboard_Win32::WriteText(const std::string& AText, bool ATemporary) {
  const std::wstring Text = win32::Widen(AText);
  TClipboardSession Session(FImpl->Owner);
  if (!Session.IsOpen() || !EmptyClipboard()) return false;
  // The added unit is the closing NUL the format requires: "abc" takes (3 + 1) * 2 = 8 bytes.
  if (!PutBytes(CF_UNICODETEXT, Text.c_str(), (Text.size() + 1) * sizeof(wchar_t))) return false;
  // The text is in place by now, so a mark that fails does not change the result.
  if (ATemporary) PutTemporaryMarks();
  return true;
}

bool TClipboard_Win32::WritePicture(const std::string& AFilePath, bool ATemporary) {
  // Decode before opening the clipboard: a bad file must leave it alone.
  win32::TComScope Com;
  if (!Com.Usable()) return false;
  const auto Picture = DecodePictureForClipboard(AFilePath);
  if (!Picture) return false;
  TClipboardSession Session(FImpl->Owner);
  if (!Session.IsOpen() || !EmptyClipboard()) return false;
  // The PNG keeps the transparency; programs that take only bitmaps still
  // find CF_DIB (and the CF_BITMAP the system makes of it).
  if (!Picture->Png.empty()) PutBytes(RegisterClipboardFormatW(L"PNG"), Picture->Png.data(), Picture->Png.size());
  // The bitmap decides the result; a PNG that could not be made or put is passed over.
  if (!PutBytes(CF_DIB, Picture->Dib.data(), Picture->Dib.size())) return false;
  if (ATemporary) PutTemporaryMarks();
  return true;
}

// The whole block is built before the session opens, so an empty list or an empty path leaves the
// clipboard as it was.
bool TClipboard_Win32::WriteFileList(const std::vector<std::string>& AFilePaths, TDropEffect AEffect, bool ATemporary) {
  if (AFilePaths.empty()) return false;
  // DROPFILES, then each path in UTF-16 with its NUL, then one more NUL.
  std::wstring List;
  // Two paths, C:\a and C:\b, take 5 units each with their NUL, and the last NUL makes 11 units or
  // 22 bytes.
  for (const auto& Path : AFilePaths) {
    const std::wstring Wide = win32::Widen(Path);
    if (Wide.empty()) return false;
    List += Wide;
    List += L'\0';
  }
  List += L'\0';
  DROPFILES Header{};
  // The offset from the start of the block to the first path, which follows the header directly.
  Header.pFiles = sizeof Header;
  Header.fWide = TRUE;
  std::vector<std::uint8_t> Block(sizeof Header + List.size() * sizeof(wchar_t));
  std::memcpy(Block.data(), &Header, sizeof Header);
  std::memcpy(Block.data() + sizeof Header, List.data(), List.size() * sizeof(wchar_t));

  TClipboardSession Session(FImpl->Owner);
  if (!Session.IsOpen() || !EmptyClipboard()) return false;
  // The value is written unchanged, so TDropEffect has to use the shell's DROPEFFECT numbers.
  if (!PutDword(L"Preferred DropEffect", static_cast<DWORD>(AEffect))) return false;
  if (!PutBytes(CF_HDROP, Block.data(), Block.size())) return false;
  if (ATemporary) PutTemporaryMarks();
  return true;
}

// No value means that the clipboard could not be opened; an empty clipboard gives an empty content
// instead.
std::optional<TClipboardContent> TClipboard_Win32::TakeSnapshot() {
  TClipboardSession Session(FImpl->Owner);
  if (!Session.IsOpen()) return std::nullopt;
  TClipboardContent Content;
  for (UINT Id = EnumClipboardFormats(0); Id != 0; Id = EnumClipboardFormats(Id)) {
    const auto* Standard = StandardById(Id);
    // A format in the table goes by its Carried flag, any other must be a registered one:
    // CF_BITMAP and an id such as 0x0200 are both skipped.
    if (Standard ? !Standard->Carried : Id < 0xC000) continue;  // private and GDI formats
    const std::string Name = FormatName(Id);
    if (Name.empty()) continue;
    auto Data = ReadFormat(Id);
    if (!Data) continue;  // an owner that no longer renders it
    Content.push_back({Name, std::move(*Data)});
  }
  return Content;
}

// An empty content just clears the clipboard and returns true. An item that fails does not stop
// the ones after it, but the result is then false.
bool TClipboard_Win32::RestoreSnapshot(const TClipboardContent& AContent) {
  TClipboardSession Session(FImpl->Owner);
  if (!Session.IsOpen() || !EmptyClipboard()) return false;
  bool Ok = true;
  for (const auto& Item : AContent) Ok = PutFormat(FormatIdByName(Item.Format), Item.Data) && Ok;
  return Ok;
}

// Needs no session. Windows raises the number when the content changes, so two equal readings mean
// that nobody wrote in between.
std::uint64_t TClipboard_Win32::SequenceNumber() { return GetClipboardSequenceNumber(); }
