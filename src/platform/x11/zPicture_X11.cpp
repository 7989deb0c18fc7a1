/*
 * Turns a picture file into RGBA pixels, and those into the PNG bytes that go on the clipboard.
 * The file's extension picks one decoder, and each decoder either fills the same kind of top-down,
 * four-bytes-per-pixel picture or gives nullopt. They pass the size found in the file through
 * SizeOk before they allocate that pixel buffer. The encoder drops alpha, so transparent pixels
 * must be blended onto white first; DecodePictureToPng keeps that order. No state outlives a call.
 */
#include "platform/x11/zPicture_X11.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Pictures larger than this are refused rather than eating the memory.
constexpr std::int64_t MaxPixels = 64LL * 1024 * 1024;
constexpr int MaxSide = 32767;

// The sides are tested before the product, so the multiplication cannot overflow 64 bits. 8192 x
// 8192 is exactly MaxPixels and passes, 8193 x 8192 does not; the RGBA buffer therefore stays
// within 256 MiB.
bool SizeOk(std::int64_t AWidth, std::int64_t AHeight) {
  return AWidth > 0 && AHeight > 0 && AWidth <= MaxSide && AHeight <= MaxSide && AWidth * AHeight <= MaxPixels;
}

// The result keeps its dot: "a/Photo.PNG" gives ".png", a name without an extension gives "". Only
// ASCII letters are folded, so the locale plays no part.
std::string LowerExtension(const std::string& APath) {
  std::string Ext = std::filesystem::path(APath).extension().string();
  for (char& C : Ext)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Ext;
}

std::optional<TRgbaPicture> DecodePng(const std::string& APath) {
  png_image Image;
  // libpng's simplified reader demands a zeroed struct with the version set before the first call.
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, APath.c_str())) return std::nullopt;
  if (!SizeOk(Image.width, Image.height)) {
    // A successful begin leaves read state allocated inside Image, so giving up before the finish
    // has to free it.
    png_image_free(&Image);
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it: width
  // * height * 4 here. libpng then converts grey, palette and RGB files to RGBA by itself.
  Image.format = PNG_FORMAT_RGBA;
  TRgbaPicture Picture;
  Picture.Width = static_cast<int>(Image.width);
  Picture.Height = static_cast<int>(Image.height);
  Picture.Pixels.resize(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Picture.Pixels.data(), 0, nullptr)) {
    png_image_free(&Image);
    return std::nullopt;
  }
  return Picture;
}

// Manager has to stay the first member: libjpeg knows only the address of that part, and
// OnJpegError casts it back to the whole struct to reach Jump.
struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

// libjpeg expects error_exit not to return, and its default one ends the process. Jumping back to
// the setjmp turns a broken file into a plain failure.
void OnJpegError(j_common_ptr AInfo) {
  auto* Error = reinterpret_cast<TJpegError*>(AInfo->err);
  std::longjmp(Error->Jump, 1);
}

// Kept apart from objects with destructors: the error path jumps out.
bool DecodeJpegInto(std::FILE* AFile, jpeg_decompress_struct& AInfo, TJpegError& AError, TRgbaPicture& APicture) {
  // The error manager goes in before jpeg_create_decompress, because creating can already report
  // an error.
  AInfo.err = jpeg_std_error(&AError.Manager);
  AError.Manager.error_exit = OnJpegError;
  // Zero on the first pass; an error in a later libjpeg call comes back here with 1, and whatever
  // was allocated so far is released.
  if (setjmp(AError.Jump)) {
    jpeg_destroy_decompress(&AInfo);
    return false;
  }
  jpeg_create_decompress(&AInfo);
  jpeg_stdio_src(&AInfo, AFile);
  jpeg_read_header(&AInfo, TRUE);
  // Reading the header sets the default output format, so the choice must come after it and before
  // the start. This libjpeg-turbo format fills the fourth byte with 255, which makes the picture
  // opaque.
  AInfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&AInfo);
  // The output size is settled once decompression has started. The four components are checked
  // because the row arithmetic below relies on four bytes per pixel.
  if (!SizeOk(AInfo.output_width, AInfo.output_height) || AInfo.output_components != 4) {
    jpeg_destroy_decompress(&AInfo);
    return false;
  }
  APicture.Width = static_cast<int>(AInfo.output_width);
  APicture.Height = static_cast<int>(AInfo.output_height);
  APicture.Pixels.resize(static_cast<std::size_t>(APicture.Width) * APicture.Height * 4);
  while (AInfo.output_scanline < AInfo.output_height) {
    // The library advances output_scanline as it delivers rows, so the target follows it: with a
    // width of 100, row 2 starts at byte 800.
    JSAMPROW Row = APicture.Pixels.data() + static_cast<std::size_t>(AInfo.output_scanline) * APicture.Width * 4;
    jpeg_read_scanlines(&AInfo, &Row, 1);
  }
  jpeg_finish_decompress(&AInfo);
  jpeg_destroy_decompress(&AInfo);
  return true;
}

// The file and the picture live in this frame, which the error jump never crosses, so the file is
// closed after success and failure alike.
std::optional<TRgbaPicture> DecodeJpeg(const std::string& APath) {
  std::FILE* File = std::fopen(APath.c_str(), "rb");
  if (File == nullptr) return std::nullopt;
  jpeg_decompress_struct Info;
  TJpegError Error;
  TRgbaPicture Picture;
  const bool Ok = DecodeJpegInto(File, Info, Error, Picture);
  std::fclose(File);
  if (!Ok) return std::nullopt;
  return Picture;
}

std::optional<TRgbaPicture> DecodeGif(const std::string& APath) {
  int Error = 0;
  GifFileType* Gif = DGifOpenFileName(APath.c_str(), &Error);
  if (Gif == nullptr) return std::nullopt;
  // Closes the file and frees the slurped frames on every return below.
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> Holder(Gif, [](GifFileType* G) {
    int Ignored = 0;
    DGifCloseFile(G, &Ignored);
  });
  if (DGifSlurp(Gif) != GIF_OK || Gif->ImageCount < 1) return std::nullopt;
  if (!SizeOk(Gif->SWidth, Gif->SHeight)) return std::nullopt;
  const SavedImage& Frame = Gif->SavedImages[0];
  // A frame's own colour table takes precedence over the one shared by the file.
  const ColorMapObject* Colors = Frame.ImageDesc.ColorMap != nullptr ? Frame.ImageDesc.ColorMap : Gif->SColorMap;
  if (Colors == nullptr) return std::nullopt;
  GraphicsControlBlock Control{};
  // This value matches no colour index, so a frame without a control block has no transparent
  // pixels.
  Control.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(Gif, 0, &Control);

  TRgbaPicture Picture;
  Picture.Width = Gif->SWidth;
  Picture.Height = Gif->SHeight;
  // Outside the first frame the canvas is transparent.
  Picture.Pixels.assign(static_cast<std::size_t>(Picture.Width) * Picture.Height * 4, 0);
  const GifImageDesc& D = Frame.ImageDesc;
  // Rows of an interlaced frame come in four passes.
  std::vector<int> RowOrder;
  if (D.Interlace) {
    const int Starts[] = {0, 4, 2, 1};
    const int Steps[] = {8, 8, 4, 2};
    for (int Pass = 0; Pass < 4; ++Pass)
      for (int Y = Starts[Pass]; Y < D.Height; Y += Steps[Pass]) RowOrder.push_back(Y);
  } else {
    for (int Y = 0; Y < D.Height; ++Y) RowOrder.push_back(Y);
  }
  for (int Stored = 0; Stored < D.Height; ++Stored) {
    const int Y = D.Top + RowOrder[Stored];
    // A frame may reach beyond the canvas; rows and columns outside it are dropped instead of
    // written past the buffer.
    if (Y < 0 || Y >= Picture.Height) continue;
    for (int X0 = 0; X0 < D.Width; ++X0) {
      const int X = D.Left + X0;
      if (X < 0 || X >= Picture.Width) continue;
      const int Index = Frame.RasterBits[static_cast<std::size_t>(Stored) * D.Width + X0];
      // Transparent pixels and indexes beyond the colour table are left as they are, which is zero
      // in all four bytes.
      if (Index == Control.TransparentColor || Index >= Colors->ColorCount) continue;
      std::uint8_t* P = &Picture.Pixels[(static_cast<std::size_t>(Y) * Picture.Width + X) * 4];
      P[0] = Colors->Colors[Index].Red;
      P[1] = Colors->Colors[Index].Green;
      P[2] = Colors->Colors[Index].Blue;
      P[3] = 255;
    }
  }
  return Picture;
}

// Lowest byte first: 36 00 00 00 in hex reads as 54. There is no range check here, so the caller
// must know that At + 3 lies within the data.
std::uint32_t Le32(const std::vector<std::uint8_t>& B, std::size_t At) {
  return static_cast<std::uint32_t>(B[At]) | (static_cast<std::uint32_t>(B[At + 1]) << 8) |
         (static_cast<std::uint32_t>(B[At + 2]) << 16) | (static_cast<std::uint32_t>(B[At + 3]) << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& B, std::size_t At) {
  return static_cast<std::uint16_t>(B[At] | (B[At + 1] << 8));
}

// The value of a bit field scaled to 0..255.
std::uint8_t Field(std::uint32_t AValue, std::uint32_t AMask) {
  // An absent channel has no set bit, and the search for the lowest one below would not end.
  if (AMask == 0) return 0;
  int Shift = 0;
  while (((AMask >> Shift) & 1u) == 0) ++Shift;
  const std::uint32_t Max = AMask >> Shift;
  // Mask 0x7C00 gives a shift of 10 and a maximum of 31, so a stored 31 becomes 255 and a stored
  // 16 becomes 16 * 255 / 31 = 131.
  return static_cast<std::uint8_t>(((AValue & AMask) >> Shift) * 255u / Max);
}

// Uncompressed and bit-field bitmaps of 1 to 32 bits per pixel.
std::optional<TRgbaPicture> DecodeBmp(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) return std::nullopt;
  std::vector<std::uint8_t> B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // 26 bytes are the 14 of the file header plus the 12 of the smallest info header, so the fixed
  // reads up to offset 25 are in range.
  if (B.size() < 26 || B[0] != 'B' || B[1] != 'M') return std::nullopt;
  const std::uint32_t DataAt = Le32(B, 10);
  const std::uint32_t HeaderSize = Le32(B, 14);
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  int Bits = 0;
  std::uint32_t Compression = 0;
  std::uint32_t PaletteCount = 0;
  std::size_t PaletteEntry = 4;
  // Red, green, blue and alpha masks of a plain 32-bit bitmap. A zero alpha mask means that the
  // format declares no alpha, and pixels stay opaque.
  std::uint32_t Masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
  if (HeaderSize == 12) {
    // The oldest header has 16-bit sizes and palette entries of three bytes, without the padding
    // byte.
    Width = Le16(B, 18);
    Height = static_cast<std::int16_t>(Le16(B, 20));
    Bits = Le16(B, 24);
    PaletteEntry = 3;
  } else if (HeaderSize >= 40 && B.size() >= 14 + 40) {
    Width = static_cast<std::int32_t>(Le32(B, 18));
    Height = static_cast<std::int32_t>(Le32(B, 22));
    Bits = Le16(B, 28);
    Compression = Le32(B, 30);
    PaletteCount = Le32(B, 46);
    // 16-bit pixels without masks of their own hold five bits per colour; a bit-field header
    // replaces these values below.
    if (Bits == 16) Masks[0] = 0x7C00u, Masks[1] = 0x03E0u, Masks[2] = 0x001Fu;
    if (Compression == 3 || Compression == 6) {
      // The masks follow the header (or sit inside a V4/V5 header).
      const std::size_t MasksAt = 14 + 40;
      // Four masks when the header is large enough to contain the alpha mask or the compression
      // value calls for it, otherwise red, green and blue only.
      const int Count = Compression == 6 || HeaderSize >= 56 ? 4 : 3;
      if (B.size() < MasksAt + 4 * Count) return std::nullopt;
      for (int i = 0; i < Count; ++i) Masks[i] = Le32(B, MasksAt + 4 * i);
    } else if (Compression != 0) {
      return std::nullopt;  // run-length and embedded JPEG/PNG bitmaps
    }
  } else {
    return std::nullopt;
  }
  // A negative height marks rows stored from the top. The 64-bit type lets even the lowest 32-bit
  // value be negated.
  const bool TopDown = Height < 0;
  if (TopDown) Height = -Height;
  if (!SizeOk(Width, Height)) return std::nullopt;
  if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32) return std::nullopt;
  std::vector<std::uint32_t> Palette;
  if (Bits <= 8) {
    // A count of zero stands for the full table: 4 bits per pixel give 16 entries.
    const std::size_t Count = PaletteCount != 0 ? PaletteCount : (1u << Bits);
    const std::size_t At = 14 + HeaderSize;
    if (Count > 256 || B.size() < At + Count * PaletteEntry) return std::nullopt;
    for (std::size_t i = 0; i < Count; ++i) {
      const std::size_t E = At + i * PaletteEntry;
      // Entries are stored blue, green, red and are packed as 0xRRGGBB, the layout the pixel loop
      // takes apart again.
      Palette.push_back(static_cast<std::uint32_t>(B[E + 2]) << 16 | static_cast<std::uint32_t>(B[E + 1]) << 8 | B[E]);
    }
  }
  // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
  // = 3 groups, so 12 bytes.
  const std::size_t Stride = ((static_cast<std::size_t>(Width) * Bits + 31) / 32) * 4;
  // Testing DataAt first keeps the subtraction from wrapping. After this check the pixel reads
  // below stay inside the file.
  if (DataAt > B.size() || B.size() - DataAt < Stride * static_cast<std::size_t>(Height)) return std::nullopt;
  // A 32-bit bitmap whose alpha is all zero carries no alpha.
  bool AnyAlpha = false;
  TRgbaPicture Picture;
  Picture.Width = static_cast<int>(Width);
  Picture.Height = static_cast<int>(Height);
  Picture.Pixels.resize(static_cast<std::size_t>(Width) * Height * 4);
  for (std::int64_t Y = 0; Y < Height; ++Y) {
    // Bottom-up files store the last row first: with a height of 10, picture row 0 comes from
    // stored row 9.
    const std::size_t Row = DataAt + Stride * static_cast<std::size_t>(TopDown ? Y : Height - 1 - Y);
    for (std::int64_t X = 0; X < Width; ++X) {
      std::uint8_t* P = &Picture.Pixels[(static_cast<std::size_t>(Y) * Width + X) * 4];
      std::uint32_t Rgb = 0;
      std::uint8_t Alpha = 255;
      if (Bits <= 8) {
        const std::size_t BitAt = static_cast<std::size_t>(X) * Bits;
        const unsigned Byte = B[Row + BitAt / 8];
        // The leftmost pixel sits in the highest bits. With 4 bits and X = 3, BitAt is 12, so byte
        // 1 is shifted by 8 - 4 - 4 = 0 and its low half is the index.
        const unsigned Index = (Byte >> (8 - Bits - BitAt % 8)) & ((1u << Bits) - 1);
        Rgb = Index < Palette.size() ? Palette[Index] : 0;
      } else if (Bits == 24) {
        const std::size_t At = Row + static_cast<std::size_t>(X) * 3;
        Rgb = static_cast<std::uint32_t>(B[At + 2]) << 16 | static_cast<std::uint32_t>(B[At + 1]) << 8 | B[At];
      } else {
        const std::size_t At = Row + static_cast<std::size_t>(X) * (Bits / 8);
        const std::uint32_t V = Bits == 16 ? Le16(B, At) : Le32(B, At);
        Rgb = static_cast<std::uint32_t>(Field(V, Masks[0])) << 16 |
              static_cast<std::uint32_t>(Field(V, Masks[1])) << 8 | Field(V, Masks[2]);
        if (Masks[3] != 0) {
          Alpha = Field(V, Masks[3]);
          AnyAlpha = AnyAlpha || Alpha != 0;
        }
      }
      P[0] = static_cast<std::uint8_t>(Rgb >> 16);
      P[1] = static_cast<std::uint8_t>(Rgb >> 8);
      P[2] = static_cast<std::uint8_t>(Rgb);
      P[3] = Alpha;
    }
  }
  if (Masks[3] != 0 && !AnyAlpha)
    for (std::size_t i = 3; i < Picture.Pixels.size(); i += 4) Picture.Pixels[i] = 255;
  return Picture;
}

}  // namespace

// Only the name decides, not the content: a JPEG named .png fails. The error_code overload makes a
// missing or unreadable path a nullopt instead of an exception.
std::optional<TRgbaPicture> DecodePictureFile(const std::string& AFilePath) {
  std::error_code Error;
  if (AFilePath.empty() || !std::filesystem::is_regular_file(AFilePath, Error)) return std::nullopt;
  const std::string Ext = LowerExtension(AFilePath);
  if (Ext == ".png") return DecodePng(AFilePath);
  if (Ext == ".gif") return DecodeGif(AFilePath);
  if (Ext == ".jpg" || Ext == ".jpeg") return DecodeJpeg(AFilePath);
  return DecodeBmp(AFilePath);
}

void BlendOntoWhite(TRgbaPicture& APicture) {
  for (std::size_t i = 0; i + 3 < APicture.Pixels.size(); i += 4) {
    const unsigned Alpha = APicture.Pixels[i + 3];
    for (int c = 0; c < 3; ++c) {
      const unsigned Value = APicture.Pixels[i + c];
      // Adding 127 rounds to the nearest: black at alpha 128 gives (0 + 255 * 127 + 127) / 255 =
      // 127. Alpha 255 keeps the value and alpha 0 gives 255.
      APicture.Pixels[i + c] = static_cast<std::uint8_t>((Value * Alpha + 255u * (255u - Alpha) + 127u) / 255u);
    }
    // Now opaque, so blending the same picture again changes nothing.
    APicture.Pixels[i + 3] = 255;
  }
}

// Alpha is cut off, not applied: a picture that was not blended first would show whatever colour
// its transparent pixels hold. The size test guards the loop, which copies three of every four
// bytes.
std::optional<std::vector<std::uint8_t>> EncodePng(const TRgbaPicture& APicture) {
  if (!SizeOk(APicture.Width, APicture.Height) ||
      APicture.Pixels.size() != static_cast<std::size_t>(APicture.Width) * APicture.Height * 4)
    return std::nullopt;
  // RGB: the blended picture has nothing left to say in its alpha.
  std::vector<std::uint8_t> Rgb;
  Rgb.reserve(static_cast<std::size_t>(APicture.Width) * APicture.Height * 3);
  for (std::size_t i = 0; i < APicture.Pixels.size(); i += 4)
    Rgb.insert(Rgb.end(), APicture.Pixels.begin() + static_cast<std::ptrdiff_t>(i),
               APicture.Pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  Image.width = static_cast<png_uint_32>(APicture.Width);
  Image.height = static_cast<png_uint_32>(APicture.Height);
  Image.format = PNG_FORMAT_RGB;
  png_alloc_size_t Size = 0;
  // With no buffer the call only reports the bytes needed; the second call writes them and sets
  // the size really used.
  if (!png_image_write_to_memory(&Image, nullptr, &Size, 0, Rgb.data(), 0, nullptr)) return std::nullopt;
  std::vector<std::uint8_t> Out(Size);
  if (!png_image_write_to_memory(&Image, Out.data(), &Size, 0, Rgb.data(), 0, nullptr)) return std::nullopt;
  Out.resize(Size);
  return Out;
}

std::optional<std::vector<std::uint8_t>> DecodePictureToPng(const std::string& AFilePath) {
  auto Picture = DecodePictureFile(AFilePath);
  if (!Picture) return std::nullopt;
  BlendOntoWhite(*Picture);
  return EncodePng(*Picture);
}
