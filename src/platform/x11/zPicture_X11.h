#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A decoded picture: 8-bit RGBA rows, top row first.
struct TRgbaPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // Width * Height * 4
};

// Decodes a picture file by its extension, letter case ignored: .png, .gif
// (first frame), .jpg/.jpeg, .bmp; any other extension is tried as a
// bitmap. nullopt when the file is missing or does not decode.
std::optional<TRgbaPicture> DecodePictureFile(const std::string& AFilePath);

// Transparent parts laid onto white, as the chat shows a pasted picture.
void BlendOntoWhite(TRgbaPicture& APicture);

// The picture as PNG bytes (RGB, no alpha after blending); nullopt on failure.
std::optional<std::vector<std::uint8_t>> EncodePng(const TRgbaPicture& APicture);

// What goes on the clipboard for a picture file: decoded, blended onto white
// and encoded as PNG.
std::optional<std::vector<std::uint8_t>> DecodePictureToPng(const std::string& AFilePath);
