#pragma once
// Pictures into memory as PNG or JPEG files.

#include <string>

#include "platform/image/picture.h"

namespace platform::image {

constexpr int kScreenshotJpegQuality = 90;

// PNG keeps every pixel; with alpha when the picture has it. False, with
// `error` set when given, for an invalid picture (a side out of range or
// pixels not width x height) or when encoding fails.
bool EncodePng(const Picture& picture, std::string& out, std::string* error = nullptr);
// JPEG at `quality` (1..100); alpha is dropped.
bool EncodeJpeg(const Picture& picture, int quality, std::string& out, std::string* error = nullptr);

}  // namespace platform::image
