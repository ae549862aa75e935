#pragma once
// A captured picture as PNG file bytes, for picture chunks.

#include <optional>
#include <string>

#include "save/captured_image.h"

// Nothing when the picture is not whole or cannot be encoded.
std::optional<std::string> EncodeCapturedImagePng(const CapturedImage& image);
