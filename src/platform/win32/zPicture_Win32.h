#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Decodes a picture file into the bytes of a CF_DIB block (a bottom-up,
// 24-bit BITMAPINFOHEADER bitmap; transparent parts are blended onto white).
// The decoder is chosen by the file's extension, letter case ignored: .bmp,
// .gif (first frame), .jpg/.jpeg, .png; any other extension is tried as a
// bitmap. nullopt when the file is missing or does not decode. COM must be
// usable on the calling thread.
std::optional<std::vector<std::uint8_t>> DecodePictureToDib(const std::string& AFilePath);
