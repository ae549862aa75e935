/*
 * Repacks a captured picture's bytes into 32-bit pixels for the platform's PNG encoder; a refused
 * picture or failed encoding gives nothing.
 */
#include "save/captured_image_png.h"

#include "platform/image/encode.h"

std::optional<std::string> EncodeCapturedImagePng(const CapturedImage& image) {
  // A whole picture has exactly four bytes per pixel, which keeps p[3] in range for the last
  // pixel.
  if (!image.IsWhole() || !platform::image::PictureSizeAllowed(image.width, image.height)) return std::nullopt;
  platform::image::Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.hasAlpha = true;
  picture.pixels.resize(image.pixels.size() / 4);
  // Bytes blue, green, red, alpha become 0xAARRGGBB.
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t* p = &image.pixels[i * 4];
    picture.pixels[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  std::string png;
  if (!platform::image::EncodePng(picture, png)) return std::nullopt;
  return png;
}
