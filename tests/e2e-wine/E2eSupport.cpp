/*
 * Builds test pictures byte by byte or through the Windows Imaging Component, and lets a test
 * follow another program through its log file and window messages. The picture writers share the
 * size and colour constants of the header and, apart from the encoder route, end in the same plain
 * file write. Waiting rests on one polling loop that pumps the thread's messages between checks;
 * log waits run on top of it and reread the log each round. Failures come back as false, an empty
 * result or zero, so the calling test decides what they mean.
 */
#include "E2eSupport.h"

#include <wincodec.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "FakeMessengerProtocol.h"
#include "platform/win32/zWin32Util.h"

namespace e2e {

std::wstring Widen(const std::string& AText) { return win32::Widen(AText); }

std::string Narrow(const std::wstring& AText) { return win32::Narrow(AText); }

namespace {
// Drains the whole queue, not one message. The null window handle covers every window of this
// thread and its thread messages.
void PumpOnce() {
  MSG Msg;
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

// Appends in little-endian order whatever the host, as BMP and GIF require: 48 becomes the bytes
// 30 00 in hex.
void Put16(std::string& S, unsigned V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>((V >> 8) & 0xFF);
}
void Put32(std::string& S, unsigned V) {
  Put16(S, V & 0xFFFF);
  Put16(S, V >> 16);
}
}  // namespace

bool WaitUntil(const std::function<bool()>& APredicate, DWORD ADeadlineMs) {
  const ULONGLONG End = GetTickCount64() + ADeadlineMs;
  for (;;) {
    // Pumping comes before the check because dispatched messages may bring about what the
    // predicate looks for. The deadline is tested last, so the predicate runs at least once even
    // with a deadline of 0.
    PumpOnce();
    if (APredicate()) return true;
    if (GetTickCount64() > End) return false;
    Sleep(15);
  }
}

void PumpFor(int ARounds) {
  for (int i = 0; i < ARounds; ++i) {
    PumpOnce();
    Sleep(15);
  }
}

bool WriteBytes(const std::wstring& APath, const std::string& ABytes) {
  // Share mode 0 makes the open fail while another handle is using the file; CREATE_ALWAYS
  // replaces earlier contents.
  HANDLE F = CreateFileW(APath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (F == INVALID_HANDLE_VALUE) return false;
  DWORD Written = 0;
  const BOOL Ok = WriteFile(F, ABytes.data(), static_cast<DWORD>(ABytes.size()), &Written, nullptr);
  CloseHandle(F);
  // A short write counts as a failure too, so true means all the bytes were accepted.
  return Ok && Written == ABytes.size();
}

bool FileExists(const std::wstring& APath) {
  const DWORD A = GetFileAttributesW(APath.c_str());
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::uint8_t> MakeDib(int AWidth, int AHeight, std::uint8_t AR, std::uint8_t AG, std::uint8_t AB) {
  // DIB rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets 16, width 48
  // needs exactly 144.
  const int Stride = (AWidth * 3 + 3) & ~3;
  BITMAPINFOHEADER H{};
  H.biSize = sizeof H;
  H.biWidth = AWidth;
  H.biHeight = AHeight;
  H.biPlanes = 1;
  H.biBitCount = 24;
  H.biCompression = BI_RGB;
  H.biSizeImage = static_cast<DWORD>(Stride * AHeight);
  // Zero filling also sets the padding bytes, which the pixel loop never touches.
  std::vector<std::uint8_t> Dib(sizeof H + H.biSizeImage, 0);
  std::memcpy(Dib.data(), &H, sizeof H);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x) {
      auto* P = Dib.data() + sizeof H + y * Stride + x * 3;
      P[0] = AB;
      P[1] = AG;
      P[2] = AR;
    }
  return Dib;
}

bool WriteBmp(const std::wstring& APath) {
  const auto Dib = MakeDib(PictureWidth, PictureHeight, PictureR, PictureG, PictureB);
  std::string File = "BM";
  // The 14-byte file header precedes the DIB. For 48 by 32 pixels the size is 14 + 40 + 4608 =
  // 4662, and the pixel offset written below is 54.
  Put32(File, static_cast<unsigned>(14 + Dib.size()));
  Put32(File, 0);
  Put32(File, 14 + sizeof(BITMAPINFOHEADER));
  File.append(reinterpret_cast<const char*>(Dib.data()), Dib.size());
  return WriteBytes(APath, File);
}

bool WriteGif(const std::wstring& APath) {
  std::string G = "GIF89a";
  Put16(G, PictureWidth);
  Put16(G, PictureHeight);
  G += static_cast<char>(0x80);  // global colour table of two entries
  // Background colour index, then the aspect ratio byte, where 0 gives no ratio.
  G += '\0';
  G += '\0';
  G += static_cast<char>(PictureR);
  G += static_cast<char>(PictureG);
  G += static_cast<char>(PictureB);
  // The second palette entry, black. The table must hold two entries although the pixels use only
  // index 0.
  G += std::string(3, '\0');
  G += ',';
  Put16(G, 0);
  Put16(G, 0);
  Put16(G, PictureWidth);
  Put16(G, PictureHeight);
  // No local colour table and no interlacing, so the image uses the global palette.
  G += '\0';
  G += static_cast<char>(2);  // minimum code size
  // Three-bit codes throughout: a clear code before every two pixels keeps
  // the code table from growing past its first width.
  std::string Data;
  unsigned Bits = 0;
  int Count = 0;
  // Packs codes from the lowest bit up, as GIF expects, and moves out each full byte. At most 7
  // bits stay behind between calls.
  auto Emit = [&](unsigned ACode) {
    Bits |= ACode << Count;
    Count += 3;
    while (Count >= 8) {
      Data += static_cast<char>(Bits & 0xFF);
      Bits >>= 8;
      Count -= 8;
    }
  };
  const int Pixels = PictureWidth * PictureHeight;
  for (int i = 0; i < Pixels; ++i) {
    // With a minimum code size of 2, code 4 clears the table and 5 ends the data; 0 is the palette
    // index of the picture colour.
    if (i % 2 == 0) Emit(4);
    Emit(0);
  }
  Emit(5);
  // The 1536 pixels take 768 clears, 1536 colour codes and one end code: 2305 codes or 6915 bits.
  // That is 864 full bytes and 3 bits left over, which this line saves.
  if (Count > 0) Data += static_cast<char>(Bits & 0xFF);
  // Each data block carries its length in one byte, hence the limit of 255. The 865 bytes split
  // into 255, 255, 255 and 100; a zero length then closes the list.
  for (std::size_t i = 0; i < Data.size(); i += 255) {
    const std::size_t N = std::min<std::size_t>(255, Data.size() - i);
    G += static_cast<char>(N);
    G += Data.substr(i, N);
  }
  G += '\0';
  G += ';';
  return WriteBytes(APath, G);
}

namespace {
// One frame of the given pixel format through the system's encoder.
bool Encode(const std::wstring& APath, const GUID& AContainer, WICPixelFormatGUID AFormat, int AStride,
            std::vector<BYTE>& APixels) {
  IWICImagingFactory* Factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&Factory))))
    return false;
  bool Ok = false;
  IWICStream* Stream = nullptr;
  IWICBitmapEncoder* Encoder = nullptr;
  IWICBitmapFrameEncode* Frame = nullptr;
  IPropertyBag2* Props = nullptr;
  // A copy, because SetPixelFormat writes back the format the encoder will really use. The
  // comparison below rejects a substitute, since the pixels are laid out for AFormat alone.
  WICPixelFormatGUID Format = AFormat;
  // The chain stops at the first failure, leaving later pointers null for the releases below. The
  // frame must be committed before its encoder.
  if (SUCCEEDED(Factory->CreateStream(&Stream)) &&
      SUCCEEDED(Stream->InitializeFromFilename(APath.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(Factory->CreateEncoder(AContainer, nullptr, &Encoder)) &&
      SUCCEEDED(Encoder->Initialize(Stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(Encoder->CreateNewFrame(&Frame, &Props)) && SUCCEEDED(Frame->Initialize(Props)) &&
      SUCCEEDED(Frame->SetSize(PictureWidth, PictureHeight)) && SUCCEEDED(Frame->SetPixelFormat(&Format)) &&
      IsEqualGUID(Format, AFormat) &&
      SUCCEEDED(Frame->WritePixels(PictureHeight, static_cast<UINT>(AStride), static_cast<UINT>(APixels.size()),
                                   APixels.data())) &&
      SUCCEEDED(Frame->Commit()) && SUCCEEDED(Encoder->Commit()))
    Ok = true;
  if (Props) Props->Release();
  if (Frame) Frame->Release();
  if (Encoder) Encoder->Release();
  if (Stream) Stream->Release();
  Factory->Release();
  return Ok;
}
}  // namespace

bool WriteWithEncoder(const std::wstring& APath, const GUID& AContainer) {
  const int Stride = (PictureWidth * 3 + 3) & ~3;
  std::vector<BYTE> Pixels(static_cast<size_t>(Stride * PictureHeight));
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      BYTE* P = Pixels.data() + y * Stride + x * 3;
      P[0] = PictureB;
      P[1] = PictureG;
      P[2] = PictureR;
    }
  return Encode(APath, AContainer, GUID_WICPixelFormat24bppBGR, Stride, Pixels);
}

bool WriteTransparentPng(const std::wstring& APath) {
  const int Stride = PictureWidth * 4;
  std::vector<BYTE> Pixels(static_cast<size_t>(Stride * PictureHeight));
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      // Integer division maps columns 0-15 to band 0, 16-31 to band 1 and 32-47 to band 2.
      const TBand& B = TransparentBands[x * 3 / PictureWidth];
      BYTE* P = Pixels.data() + y * Stride + x * 4;
      P[0] = B.B;
      P[1] = B.G;
      P[2] = B.R;
      P[3] = B.Alpha;
    }
  return Encode(APath, GUID_ContainerFormatPng, GUID_WICPixelFormat32bppBGRA, Stride, Pixels);
}

std::optional<std::uint32_t> DibPixel(const std::vector<std::uint8_t>& ADib, int AX, int AY) {
  if (ADib.size() < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  BITMAPINFOHEADER H{};
  std::memcpy(&H, ADib.data(), sizeof H);
  // These checks also make the unsigned casts below sound: the coordinates are non-negative and
  // smaller than the width and height.
  if (H.biBitCount != 24 || H.biCompression != BI_RGB || H.biHeight <= 0 || AX < 0 || AY < 0 || AX >= H.biWidth ||
      AY >= H.biHeight)
    return std::nullopt;
  const std::size_t Stride = (static_cast<std::size_t>(H.biWidth) * 3 + 3) & ~std::size_t{3};
  // Rows are stored bottom up, so the top row comes last: pixel 0,0 of a 48 by 32 picture lies at
  // 40 + 31 * 144 = 4504.
  const std::size_t At =
      H.biSize + static_cast<std::size_t>(H.biHeight - 1 - AY) * Stride + static_cast<std::size_t>(AX) * 3;
  if (At + 3 > ADib.size()) return std::nullopt;
  return (std::uint32_t{ADib[At + 2]} << 16) | (std::uint32_t{ADib[At + 1]} << 8) | ADib[At];
}

std::string Unescape(const std::string& AText) {
  std::string R;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    // "%41" becomes "A", while a percent sign with fewer than two characters after it is copied as
    // it stands. Text such as "%zz" makes std::stoi throw.
    if (AText[i] == '%' && i + 2 < AText.size()) {
      R += static_cast<char>(std::stoi(AText.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      R += AText[i];
    }
  }
  return R;
}

std::vector<std::vector<std::string>> TFakeLog::Records() const {
  std::vector<std::vector<std::string>> Result;
  // Sharing write access lets the log be read while its writer holds it open. A log that cannot be
  // opened counts as empty.
  HANDLE F = CreateFileW(FPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (F == INVALID_HANDLE_VALUE) return Result;
  std::string All;
  char Buf[4096];
  DWORD Read = 0;
  while (ReadFile(F, Buf, sizeof Buf, &Read, nullptr) && Read > 0) All.append(Buf, Read);
  CloseHandle(F);
  std::size_t Start = 0;
  // Only complete lines: the writer may be in the middle of one.
  for (std::size_t End = All.find('\n'); End != std::string::npos; End = All.find('\n', Start)) {
    std::vector<std::string> Fields;
    std::string Line = All.substr(Start, End - Start);
    std::size_t P = 0;
    for (std::size_t T = Line.find('\t'); T != std::string::npos; T = Line.find('\t', P)) {
      Fields.push_back(Line.substr(P, T - P));
      P = T + 1;
    }
    // The rest after the last tab is a field as well, so an empty line gives one empty field.
    Fields.push_back(Line.substr(P));
    Result.push_back(std::move(Fields));
    Start = End + 1;
  }
  return Result;
}

std::optional<std::vector<std::string>> TFakeLog::WaitFor(
    std::size_t AFrom, const std::function<bool(const std::vector<std::string>&)>& APredicate) const {
  std::optional<std::vector<std::string>> Found;
  // Uses the default deadline of WaitUntil; when it passes, Found is still empty.
  WaitUntil([&] {
    const auto All = Records();
    for (std::size_t i = AFrom; i < All.size(); ++i)
      if (APredicate(All[i])) {
        Found = All[i];
        return true;
      }
    return false;
  });
  return Found;
}

std::vector<std::vector<std::string>> TFakeLog::Select(std::size_t AFrom, const std::string& AKind,
                                                       const std::string& ATag) const {
  std::vector<std::vector<std::string>> Result;
  const auto All = Records();
  for (std::size_t i = AFrom; i < All.size(); ++i)
    if (All[i].size() >= 2 && All[i][0] == AKind && All[i][1] == ATag) Result.push_back(All[i]);
  return Result;
}

LRESULT FakeCommand(UINT ACommand, WPARAM AWParam, const wchar_t* AProgram) {
  HWND Control =
      FindWindowW(fakemsg::ControlClassName, AProgram != nullptr ? AProgram : fakemsg::ClassicControlCaption);
  if (!Control) return 0;
  DWORD_PTR Result = 0;
  // Zero can mean no window, a hung or slow receiver, or a genuine answer of 0; callers cannot
  // tell these apart. The wait is limited to 10 seconds.
  if (!SendMessageTimeoutW(Control, ACommand, AWParam, 0, SMTO_ABORTIFHUNG, 10000, &Result)) return 0;
  return static_cast<LRESULT>(Result);
}

}  // namespace e2e
