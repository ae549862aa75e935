#pragma once
// What the engine needs to know of a picture before it decodes it: its size
// and whether it has an alpha channel.

#include <cstdint>
#include <string>
#include <string_view>

namespace cifpack {

struct PictureInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAlpha = false;  // an alpha channel or a transparent colour
};

// Whether the file's extension (in any case) names a picture: PNG, BMP, JPG,
// JPEG, TGA or GIF.
bool IsPictureName(std::string_view fileName);

// Decodes the picture to measure it, with the engine's own decoder and its
// limits: what the engine would refuse is refused here, before anything is
// allocated for a size it declares. False with `error` set when it does not
// decode.
bool ReadPictureInfo(std::string_view data, PictureInfo& info, std::string& error);

}  // namespace cifpack
