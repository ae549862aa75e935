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

// The decoder's type name ("PNG", "BMP", "JPG", "TGA", "GIF") for a picture
// file's extension, ignoring case; empty for any other file.
std::string PictureType(std::string_view fileName);

// Decodes the picture to measure it. False with `error` set when it does not decode.
bool ReadPictureInfo(const std::string& data, const std::string& type, PictureInfo& info, std::string& error);

}  // namespace cifpack
