#pragma once
// Scaling pictures, for save thumbnails.

#include <cstdint>

#include "platform/image/picture.h"

namespace platform::image {

// The picture scaled to width x height: each new pixel is the area-weighted
// average of the source pixels it covers (weighted by their alpha, so
// transparent pixels lend no colour). Empty for an empty or inconsistent
// source or a size outside PictureSizeAllowed.
Picture ResizePicture(const Picture& source, int32_t width, int32_t height);

}  // namespace platform::image
