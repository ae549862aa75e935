#pragma once
// The pictures of the sample game's panorama movies: one view per frame, the
// sea seen from a lighthouse's gallery, each view under a sky of its own hue.
// A band along the top codes the view: one cell per view, the cell of the
// view shown white and the others black, large enough to survive scaling and
// JPEG screenshots, so that tests read which view is shown from the pixels.

#include <cstdint>
#include <functional>

namespace moviegen {

// The band's height in picture pixels.
constexpr int32_t kCodeBandHeight = 24;

// Draws view `view` of `views` into `bgra` (rows of width * 4 bytes, B, G, R,
// A each, top row first).
void DrawPanoramaView(int32_t view, int32_t views, int32_t width, int32_t height, uint8_t* bgra);

// The view coded in a picture of width x height whose pixels `at` answers
// (0xAARRGGBB): the one cell of the band that is light, or -1 when not
// exactly one is.
int32_t ReadPanoramaView(int32_t views, int32_t width, const std::function<uint32_t(int32_t x, int32_t y)>& at);

}  // namespace moviegen
