/*
 * Draws the panorama's views pixel by pixel and reads back which view a picture shows. Both
 * directions go through SkyHue: the drawing gives the sky that hue, and the reader looks for the
 * view whose hue lies nearest to what it samples. This works only while the rows counted by
 * kOpenSkyShare stay free of anything but sky, and while SkyHue and the reader's tolerance fit
 * together.
 */
#include "panorama.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace moviegen {

namespace {

// Components run from 0 to 1; they are rounded to bytes only in Put.
struct Rgb {
  double r, g, b;
};

// hue in degrees, saturation and value 0..1.
Rgb FromHsv(double hue, double saturation, double value) {
  // The hue must not be negative, as fmod keeps the sign; 360 and above wraps round. Example:
  // (200, 0.60, 0.45) gives h = 3.33, c = 0.27, x = 0.18, m = 0.18 and sector 3, so (0.18, 0.36,
  // 0.45).
  const double h = std::fmod(hue, 360.0) / 60.0;
  const double c = value * saturation;
  const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  const double m = value - c;
  const int sector = int(h);
  const Rgb base = sector == 0   ? Rgb{c, x, 0}
                   : sector == 1 ? Rgb{x, c, 0}
                   : sector == 2 ? Rgb{0, c, x}
                   : sector == 3 ? Rgb{0, x, c}
                   : sector == 4 ? Rgb{x, 0, c}
                                 : Rgb{c, 0, x};
  return {base.r + m, base.g + m, base.b + m};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The hue of the sky of view `view` of `views`, in degrees.
double SkyHue(int32_t view, int32_t views) { return 360.0 * view / views + 20.0; }

Rgb FromHex(uint32_t rgb) { return {(rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0}; }

void Put(uint8_t* pixel, const Rgb& colour) {
  auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
  pixel[0] = byte(colour.b);
  pixel[1] = byte(colour.g);
  pixel[2] = byte(colour.r);
  pixel[3] = 0xFF;
}

}  // namespace

void DrawPanoramaView(int32_t view, int32_t views, int32_t width, int32_t height, uint8_t* bgra) {
  const double w = width, h = height;
  const double horizon = h * 0.62;
  const double hue = SkyHue(view, views);
  // Both ends have the same hue, so every mix of them keeps it and the gradient does not disturb
  // the code. Their saturation also stays above what the reader takes for grey.
  const Rgb skyTop = FromHsv(hue, 0.55, 0.55), skyLow = FromHsv(hue, 0.30, 0.95);
  const Rgb seaHigh = FromHsv(200, 0.60, 0.45), seaLow = FromHsv(212, 0.70, 0.22);
  const Rgb foam = FromHex(0xD8ECF2), sun = FromHex(0xFFF4D6), land = FromHsv(120, 0.30, 0.30);
  const Rgb hull = FromHex(0x4A2E1C), sail = FromHex(0xF2F0E6), iron = FromHex(0x2A2A30);

  // Each view has its own place for the sun and for what lies on the sea.
  const double spread = views > 1 ? double((view * 3) % views) / (views - 1) : 0.5;
  // The sun's upper edge is never above 0.18 - 0.06 = 0.12 of the height, which keeps it out of
  // the open sky. With 8 views, view 1 has spread 3 / 7 and its sun at 0.45 of the width.
  const double sunX = w * (0.15 + 0.7 * spread), sunY = h * (0.18 + 0.05 * (view % 3)), sunR = h * 0.06;
  const double featureX = w * (0.25 + 0.5 * double((view * 5) % views) / views);
  const bool island = view % 2 == 0;
  const double islandRx = w * (0.08 + 0.02 * (view % 4)), islandRy = h * 0.06;
  const double hullHalf = w * 0.05, hullTop = horizon - h * 0.015, hullBottom = horizon + h * 0.01;
  const double mastTop = hullTop - h * 0.12;
  const double postSpacing = w * 0.125, postWidth = w * 0.012;

  // Later tests paint over earlier ones: sky or sea first, then the island or ship, and the
  // railing last because it stands in front.
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      Rgb colour;
      if (py < horizon) {
        colour = Mix(skyTop, skyLow, py / horizon);
        const double dx = px - sunX, dy = py - sunY;
        if (dx * dx + dy * dy < sunR * sunR) colour = sun;
      } else {
        colour = Mix(seaHigh, seaLow, (py - horizon) / (h - horizon));
        // Foam lies on rows 10, 32, 54 and so on below the horizon, in dashes of 30 pixels every
        // 150, shifted by row and view. In view 0, row 10 has one at x = 80 to 109.
        const int32_t row = int32_t(py - horizon);
        if (row % 22 == 10 && ((x + row * 7 + view * 37) / 30) % 5 == 0) colour = foam;
      }
      if (island) {
        const double dx = (px - featureX) / islandRx, dy = (py - horizon) / islandRy;
        if (py < horizon && dx * dx + dy * dy < 1.0) colour = land;
      } else {
        const double along = std::fabs(px - featureX);
        // The hull narrows towards its keel; the sail hangs left of the mast.
        const double hullHalfHere = hullHalf * (1.0 - 0.3 * (py - hullTop) / (hullBottom - hullTop));
        if (py >= hullTop && py < hullBottom && along < hullHalfHere) colour = hull;
        if (py >= mastTop && py < hullTop && std::fabs(px - featureX) < 1.5) colour = hull;
        // Grows from 0 at the mast's top to 1 at the hull, which makes the sail a triangle.
        const double sailDepth = (py - mastTop) / (hullTop - mastTop);
        if (py >= mastTop && py < hullTop - 4 && px < featureX - 2 && featureX - px < sailDepth * hullHalf * 0.9)
          colour = sail;
      }
      const bool rail = (py >= h * 0.80 && py < h * 0.82) || (py >= h * 0.90 && py < h * 0.915);
      // A post every eighth of the width: at 800 pixels, 9.6 wide and 100 apart.
      const bool post = py >= h * 0.80 && std::fmod(px, postSpacing) < postWidth;
      if (rail || post) colour = iron;
      Put(bgra + (size_t(y) * size_t(width) + size_t(x)) * 4, colour);
    }
  }
}

int32_t ReadPanoramaView(int32_t views, int32_t width, int32_t height,
                         const std::function<uint32_t(int32_t x, int32_t y)>& at) {
  constexpr int32_t kPoints = 8;
  // Neighbouring views' hues lie 360 / views apart; a point nearer than a
  // third of that to one counts for it.
  const double tolerance = 120.0 / std::max(views, 1);
  std::vector<int32_t> votes(size_t(std::max(views, 0)), 0);
  // The middle of the open sky: row 30 of 600.
  const int32_t y = std::max(int32_t(height * kOpenSkyShare / 2), 0);
  for (int32_t point = 0; point < kPoints; ++point) {
    // The centres of eight equal strips: x = 50, 150, ... 750 for a width of 800.
    const uint32_t pixel = at(int32_t((2 * int64_t(point) + 1) * width / (2 * kPoints)), y);
    const double r = (pixel >> 16 & 0xFF) / 255.0, g = (pixel >> 8 & 0xFF) / 255.0, b = (pixel & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), chroma = high - low;
    // Grey, black and white have no hue to read.
    if (high < 0.2 || chroma / high < 0.25) continue;
    // `chroma` is above 0 here, as grey points were skipped. The + 6 keeps hues just below red
    // positive: -0.5 becomes 5.5, or 330 degrees.
    double hue = high == r ? std::fmod((g - b) / chroma + 6.0, 6.0) : high == g ? (b - r) / chroma + 2.0 : (r - g) / chroma + 4.0;
    hue *= 60.0;
    for (int32_t view = 0; view < views; ++view) {
      // The remainder measures the short way round the circle: 355 and 20 are 25 degrees apart,
      // not 335.
      const double apart = std::fabs(std::remainder(hue - SkyHue(view, views), 360.0));
      // With 8 views the tolerance is 15 degrees and neighbours lie 45 apart, so a point votes for
      // one view at most and a hue halfway between two votes for none.
      if (apart < tolerance) ++votes[size_t(view)];
    }
  }
  for (int32_t view = 0; view < views; ++view)
    if (votes[size_t(view)] > kPoints / 2) return view;
  // No view won at least 5 of the 8 points, or `views` is not positive.
  return -1;
}

}  // namespace moviegen
