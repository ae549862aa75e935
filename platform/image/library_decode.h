#pragma once
// PNG, JPEG and GIF decoding straight through libpng, libjpeg and giflib, over a reader
// that fails at the end of the data instead of handing out stale bytes: a
// damaged file ends in an error, never in a loop. The libraries' warnings
// and errors come back in `error`; nothing is written to stderr.

#include <string>
#include <string_view>

#include "platform/image/picture.h"

namespace platform::image {

// The picture's size must already be known to pass PictureSizeAllowed.
// False with `error` set (and `out` untouched) when decoding fails.
bool DecodePngData(std::string_view data, Picture& out, std::string& error);
bool DecodeJpegData(std::string_view data, Picture& out, std::string& error);
bool DecodeGifData(std::string_view data, Picture& out, std::string& error);

}  // namespace platform::image
