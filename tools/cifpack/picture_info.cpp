/*
 * Tells pictures by their file extension alone, and measures them by decoding them in full.
 */
#include "picture_info.h"

#include "platform/image/decode.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace cifpack {

bool IsPictureName(std::string_view fileName) {
  std::string_view name = platform::BaseName(fileName);
  std::string_view stem = platform::StripExtension(name);
  // Equal lengths mean there is no extension. For "Plain.bmp" the stem has 5 characters, and the +
  // 1 steps over the dot.
  if (stem.size() == name.size()) return false;
  const std::string extension = platform::ToUpperAscii(name.substr(stem.size() + 1));
  for (const char* type : {"PNG", "BMP", "JPG", "JPEG", "TGA", "GIF"})
    if (extension == type) return true;
  return false;
}

bool ReadPictureInfo(std::string_view data, PictureInfo& info, std::string& error) {
  platform::image::Picture picture;
  std::string problem;
  if (!platform::image::DecodePicture(data, picture, &problem)) {
    error = "cannot decode the picture: " + problem;
    return false;
  }
  // Reached only after a successful decode: on failure `info` keeps its old values.
  info.width = static_cast<uint32_t>(picture.width);
  info.height = static_cast<uint32_t>(picture.height);
  info.hasAlpha = picture.hasAlpha;
  return true;
}

}  // namespace cifpack
