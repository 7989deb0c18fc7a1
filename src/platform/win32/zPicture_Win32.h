#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A picture file as the clipboard carries it.
struct TClipboardPicture {
  // A CF_DIB block: a bottom-up, 24-bit BITMAPINFOHEADER bitmap; transparent
  // parts are blended onto white.
  std::vector<std::uint8_t> Dib;
  // The same picture as a PNG file with its transparency, for the registered
  // "PNG" format that Qt and Chromium programs prefer; empty when it could
  // not be encoded.
  std::vector<std::uint8_t> Png;
};

// Decodes a picture file. The decoder is chosen by the file's extension,
// letter case ignored: .bmp, .gif (first frame), .jpg/.jpeg, .png; any other
// extension is tried as a bitmap. nullopt when the file is missing or does
// not decode. COM must be usable on the calling thread.
std::optional<TClipboardPicture> DecodePictureForClipboard(const std::string& AFilePath);
