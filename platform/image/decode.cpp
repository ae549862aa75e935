/*
 * Turns picture bytes into ARGB pixels in two stages: the header gives the format and the declared
 * size, and only a size in range reaches a decoder. PNG, JPEG and GIF are handed to the functions
 * of library_decode, while BMP and TGA are loaded by SDL_image and converted here. Refusals go
 * through Fail, which fills the optional error text and returns false.
 */
#include "platform/image/decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

#include "platform/image/library_decode.h"
#include "platform/image/picture_header.h"

namespace platform::image {

namespace {

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// IMG_LoadTyped_RW picks its reader by this name. TGA data has no signature to be recognised by,
// so for it the name is what decides.
const char* TypeName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPG";
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Tga: return "TGA";
  }
  return "";
}

bool CarriesTransparency(SDL_Surface* surface) {
  if (surface->format->Amask != 0 || SDL_HasColorKey(surface)) return true;
  if (const SDL_Palette* palette = surface->format->palette)
    for (int i = 0; i < palette->ncolors; ++i)
      if (palette->colors[i].a != SDL_ALPHA_OPAQUE) return true;
  return false;
}

std::string SizeText(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

bool DecodePicture(std::string_view data, Picture& out, std::string* error) {
  out = {};
  PictureHeader header;
  // The length is later passed to SDL as an int, so larger data is refused here.
  if (data.size() > INT_MAX || !ReadPictureHeader(data, header))
    return Fail(error, "Not a picture in a known format (PNG, JPEG, BMP, GIF or TGA)");
  if (!PictureSizeAllowed(header.width, header.height))
    return Fail(error, "The picture's size " + SizeText(header.width, header.height) + " is out of range");
  if (header.format == PictureFormat::Gif && !PictureSizeAllowed(header.frameWidth, header.frameHeight))
    return Fail(error, "The picture's image size " + SizeText(header.frameWidth, header.frameHeight) +
                           " is out of range");

  // PNG, JPEG and GIF go straight to their libraries: the image library's
  // readers re-read past the end of damaged data, print the decoders'
  // warnings, and its GIF reader frees memory it never allocated.
  if (header.format == PictureFormat::Png || header.format == PictureFormat::Jpeg ||
      header.format == PictureFormat::Gif) {
    std::string problem;
    const bool decoded = header.format == PictureFormat::Png    ? DecodePngData(data, out, problem)
                         : header.format == PictureFormat::Jpeg ? DecodeJpegData(data, out, problem)
                                                                : DecodeGifData(data, out, problem);
    if (!decoded) return Fail(error, "Could not decode the picture: " + problem);
    return true;
  }

  SDL_RWops* stream = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  // The 1 makes SDL_image close the stream, whether loading succeeds or fails.
  SDL_Surface* decoded = stream ? IMG_LoadTyped_RW(stream, 1, TypeName(header.format)) : nullptr;
  if (!decoded) return Fail(error, std::string("Could not decode the picture: ") + SDL_GetError());
  // The size is checked again on the surface itself, since the pixels below are allocated from it
  // and not from the header.
  if (!PictureSizeAllowed(decoded->w, decoded->h)) {
    const std::string size = SizeText(decoded->w, decoded->h);
    SDL_FreeSurface(decoded);
    return Fail(error, "The picture's size " + size + " is out of range");
  }
  // This has to be asked before the conversion: an ARGB8888 surface has an alpha mask whatever it
  // was made from.
  const bool hasAlpha = CarriesTransparency(decoded);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (!argb) return Fail(error, std::string("Could not convert the picture: ") + SDL_GetError());

  out.width = argb->w;
  out.height = argb->h;
  out.hasAlpha = hasAlpha;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  // Rows are copied one at a time because the surface's pitch may be larger than width * 4, while
  // out.pixels has no padding.
  SDL_LockSurface(argb);
  for (int32_t y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width], static_cast<const char*>(argb->pixels) + y * argb->pitch,
                static_cast<size_t>(out.width) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  if (!hasAlpha)
    for (uint32_t& pixel : out.pixels) pixel |= 0xFF000000u;
  return true;
}

}  // namespace platform::image
