/*
 * Loads a picture file and makes the two forms the clipboard takes: a 24-bit bitmap blended onto
 * white and a PNG that keeps the transparency. Decoding goes through the Windows Imaging
 * Component, from a file stream to a decoder, its first frame and a converter to 32-bit BGRA, and
 * those pixels feed both results. A failure on that path gives no picture, while a failed PNG only
 * leaves its part empty. COM must be initialised on the calling thread beforehand.
 */
#include "platform/win32/zPicture_Win32.h"

#include "platform/win32/zWin32Util.h"

#include <wincodec.h>

#include <cstring>

namespace {

// Larger pictures are refused rather than risking a huge allocation.
constexpr UINT MaxPictureSide = 16384;

// The result includes the dot. A dot before the last separator belongs to a folder, so C:\a.b\pic
// has no extension. Only A to Z are lowered, which is enough for the names compared below.
std::wstring LowerExtension(const std::wstring& APath) {
  const auto Dot = APath.find_last_of(L'.');
  const auto Separator = APath.find_last_of(L"\\/");
  if (Dot == std::wstring::npos || (Separator != std::wstring::npos && Dot < Separator)) return {};
  std::wstring Ext = APath.substr(Dot);
  for (auto& C : Ext)
    if (C >= L'A' && C <= L'Z') C = static_cast<wchar_t>(C - L'A' + L'a');
  return Ext;
}

// An extension not listed here, or none at all, selects BMP.
GUID ContainerFor(const std::wstring& APath) {
  const std::wstring Ext = LowerExtension(APath);
  if (Ext == L".gif") return GUID_ContainerFormatGif;
  if (Ext == L".jpg" || Ext == L".jpeg") return GUID_ContainerFormatJpeg;
  if (Ext == L".png") return GUID_ContainerFormatPng;
  return GUID_ContainerFormatBmp;
}

// The straight-alpha BGRA pixels as a PNG file; empty on any failure.
std::vector<std::uint8_t> EncodePng(IWICImagingFactory* AFactory, UINT AWidth, UINT AHeight,
                                    std::vector<BYTE>& APixels) {
  using win32::TComPtr;
  TComPtr<IStream> Memory;
  // The stream grows as the encoder writes, and TRUE makes it free its memory with the last
  // reference.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, Memory.Receive()))) return {};
  TComPtr<IWICBitmapEncoder> Encoder;
  if (FAILED(AFactory->CreateEncoder(GUID_ContainerFormatPng, nullptr, Encoder.Receive())) ||
      FAILED(Encoder->Initialize(Memory.Get(), WICBitmapEncoderNoCache)))
    return {};
  TComPtr<IWICBitmapFrameEncode> Frame;
  // The order is fixed: the frame is initialised, gets its size and format, then its pixels, and
  // is committed before the encoder.
  if (FAILED(Encoder->CreateNewFrame(Frame.Receive(), nullptr)) || FAILED(Frame->Initialize(nullptr)) ||
      FAILED(Frame->SetSize(AWidth, AHeight)))
    return {};
  // Goes in and out: SetPixelFormat overwrites it with the format the encoder will really use,
  // hence the comparison after the call.
  WICPixelFormatGUID Format = GUID_WICPixelFormat32bppBGRA;
  // The encoder may only offer another format: then we have no PNG.
  if (FAILED(Frame->SetPixelFormat(&Format)) || !IsEqualGUID(Format, GUID_WICPixelFormat32bppBGRA)) return {};
  if (FAILED(Frame->WritePixels(AHeight, AWidth * 4, static_cast<UINT>(APixels.size()), APixels.data())) ||
      FAILED(Frame->Commit()) || FAILED(Encoder->Commit()))
    return {};
  STATSTG Stat{};
  // The upper limit keeps the size within the 32-bit count that Read takes.
  if (FAILED(Memory->Stat(&Stat, STATFLAG_NONAME)) || Stat.cbSize.QuadPart == 0 || Stat.cbSize.QuadPart > 0x7FFFFFFFu)
    return {};
  std::vector<std::uint8_t> Png(static_cast<std::size_t>(Stat.cbSize.QuadPart));
  LARGE_INTEGER Start{};
  ULONG Read = 0;
  // Writing left the position at the end, so the stream is rewound first. A short read counts as a
  // failure.
  if (FAILED(Memory->Seek(Start, STREAM_SEEK_SET, nullptr)) ||
      FAILED(Memory->Read(Png.data(), static_cast<ULONG>(Png.size()), &Read)) || Read != Png.size())
    return {};
  return Png;
}

}  // namespace

std::optional<TClipboardPicture> DecodePictureForClipboard(const std::string& AFilePath) {
  using win32::TComPtr;
  const std::wstring Path = win32::Widen(AFilePath);
  if (Path.empty()) return std::nullopt;
  // A missing file or a folder ends here, before any COM object is made.
  const DWORD Attributes = GetFileAttributesW(Path.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;

  TComPtr<IWICImagingFactory> Factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              Factory.ReceiveVoid())))
    return std::nullopt;
  TComPtr<IWICStream> Stream;
  if (FAILED(Factory->CreateStream(Stream.Receive())) ||
      FAILED(Stream->InitializeFromFilename(Path.c_str(), GENERIC_READ)))
    return std::nullopt;
  // The decoder follows the extension, not the file's content.
  const GUID Container = ContainerFor(Path);
  TComPtr<IWICBitmapDecoder> Decoder;
  if (FAILED(Factory->CreateDecoder(Container, nullptr, Decoder.Receive())) ||
      FAILED(Decoder->Initialize(Stream.Get(), WICDecodeMetadataCacheOnDemand)))
    return std::nullopt;
  TComPtr<IWICBitmapFrameDecode> Frame;
  // Only the first frame is taken, so an animated GIF becomes a still picture.
  if (FAILED(Decoder->GetFrame(0, Frame.Receive()))) return std::nullopt;
  TComPtr<IWICFormatConverter> Converter;
  if (FAILED(Factory->CreateFormatConverter(Converter.Receive())) ||
      // 32-bit BGRA is the one target every decoder's format converts to.
      FAILED(Converter->Initialize(Frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  // Checked before any pixel memory is allocated. At the limit, 16384 * 16384 * 4 is 1 GiB, which
  // still fits the 32-bit sizes below.
  UINT Width = 0;
  UINT Height = 0;
  if (FAILED(Converter->GetSize(&Width, &Height)) || Width == 0 || Height == 0 || Width > MaxPictureSide ||
      Height > MaxPictureSide)
    return std::nullopt;

  const UINT SourceStride = Width * 4;
  std::vector<BYTE> Source(static_cast<std::size_t>(SourceStride) * Height);
  if (FAILED(Converter->CopyPixels(nullptr, SourceStride, static_cast<UINT>(Source.size()), Source.data())))
    return std::nullopt;
  // 24 bits, rows padded to four bytes: what every reader of CF_DIB takes.
  const UINT Stride = (Width * 3 + 3) & ~3u;
  // With a width of 5 a row has 15 bytes and Stride is (15 + 3) & ~3 = 16; the zero fill covers
  // the spare byte.
  std::vector<BYTE> TopDown(static_cast<std::size_t>(Stride) * Height, 0);
  for (UINT Row = 0; Row < Height; ++Row)
    for (UINT X = 0; X < Width; ++X) {
      // Both layouts store blue, green, red in that order, so channels keep their index and only
      // the step changes from 4 bytes to 3.
      const BYTE* From = Source.data() + static_cast<std::size_t>(Row) * SourceStride + X * 4;
      BYTE* To = TopDown.data() + static_cast<std::size_t>(Row) * Stride + X * 3;
      // The DIB has no alpha: blend onto white, or transparent parts would
      // show whatever colour the file keeps under them.
      const unsigned Alpha = From[3];
      // A weighted mean, with 127 added to round to the nearest value. Channel 100 at alpha 128
      // gives (12800 + 32385 + 127) / 255 = 177; alpha 0 gives 255, and alpha 255 keeps the 100.
      for (int Channel = 0; Channel < 3; ++Channel)
        To[Channel] = static_cast<BYTE>((From[Channel] * Alpha + 255u * (255u - Alpha) + 127u) / 255u);
    }

  BITMAPINFOHEADER Header{};
  Header.biSize = sizeof Header;
  Header.biWidth = static_cast<LONG>(Width);
  Header.biHeight = static_cast<LONG>(Height);  // positive: bottom-up, what every reader takes
  Header.biPlanes = 1;
  Header.biBitCount = 24;
  Header.biCompression = BI_RGB;
  Header.biSizeImage = static_cast<DWORD>(TopDown.size());
  TClipboardPicture Picture;
  std::vector<std::uint8_t>& Dib = Picture.Dib;
  // The pixels follow the header directly, as a 24-bit bitmap needs no colour table; CF_DIB also
  // has no file header in front.
  Dib.resize(sizeof Header + TopDown.size());
  std::memcpy(Dib.data(), &Header, sizeof Header);
  // Turns the rows over to match the positive height: with 3 rows, the first one in the DIB is row
  // 2 of TopDown.
  for (UINT Row = 0; Row < Height; ++Row)
    std::memcpy(Dib.data() + sizeof Header + static_cast<std::size_t>(Row) * Stride,
                TopDown.data() + static_cast<std::size_t>(Height - 1 - Row) * Stride, Stride);
  // Gets the pixels from before the blending, so their alpha is still there.
  Picture.Png = EncodePng(Factory.Get(), Width, Height, Source);
  return Picture;
}
