#pragma once
// Pictures from memory: PNG, JPEG, BMP, GIF (its first image) and TGA.

#include <string>
#include <string_view>

#include "platform/image/picture.h"

namespace platform::image {

// Decodes `data` into `out`. False, with `out` empty and `error` set when
// given, when the data is no picture of a known format, declares a size
// beyond PictureSizeAllowed (refused before anything is allocated for it),
// or cannot be decoded.
bool DecodePicture(std::string_view data, Picture& out, std::string* error = nullptr);

}  // namespace platform::image
