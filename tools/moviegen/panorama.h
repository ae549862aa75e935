#pragma once
// The pictures of the sample game's panorama movies: one view per frame, the
// sea seen from a lighthouse's gallery, each view under a sky of its own hue.
// The hue codes the view: a player sees only the sky, and tests read which
// view is shown from the top of the sky, where nothing else is drawn. Hues
// lie far enough apart to survive scaling, video coding and JPEG screenshots.

#include <cstdint>
#include <functional>

namespace moviegen {

// The rows at the top that show only the sky, as a fraction of the height.
constexpr double kOpenSkyShare = 0.1;

// Draws view `view` of `views` into `bgra` (rows of width * 4 bytes, B, G, R,
// A each, top row first).
void DrawPanoramaView(int32_t view, int32_t views, int32_t width, int32_t height, uint8_t* bgra);

// The view coded in a picture of width x height whose pixels `at` answers
// (0xAARRGGBB): the view whose sky hue most of the points across the open
// sky show, or -1 when they show no view's sky (another scene, a blend of two
// views). One point covered by something else (the cursor) is outvoted.
int32_t ReadPanoramaView(int32_t views, int32_t width, int32_t height,
                         const std::function<uint32_t(int32_t x, int32_t y)>& at);

}  // namespace moviegen
