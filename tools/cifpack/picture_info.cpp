#include "picture_info.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace cifpack {

std::string PictureType(std::string_view fileName) {
  std::string_view name = platform::BaseName(fileName);
  std::string_view stem = platform::StripExtension(name);
  if (stem.size() == name.size()) return {};
  const std::string extension = platform::ToUpperAscii(name.substr(stem.size() + 1));
  if (extension == "JPEG") return "JPG";
  for (const char* type : {"PNG", "BMP", "JPG", "TGA", "GIF"})
    if (extension == type) return type;
  return {};
}

bool ReadPictureInfo(const std::string& data, const std::string& type, PictureInfo& info, std::string& error) {
  SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  SDL_Surface* surface = source ? IMG_LoadTyped_RW(source, 1, type.c_str()) : nullptr;
  if (!surface) {
    error = std::string("cannot decode the picture: ") + IMG_GetError();
    return false;
  }
  info.width = static_cast<uint32_t>(surface->w);
  info.height = static_cast<uint32_t>(surface->h);
  info.hasAlpha = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || SDL_HasColorKey(surface);
  SDL_FreeSurface(surface);
  return true;
}

}  // namespace cifpack
