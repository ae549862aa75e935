#include "ship.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace moviegen {

namespace {

constexpr double kPi = 3.14159265358979;

struct Colour {
  double r, g, b;
};

Colour Hex(uint32_t rgb) { return {(rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0}; }

// From `a` towards `b` by `t` (0..1).
Colour Towards(const Colour& a, const Colour& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void Store(uint8_t* pixel, const Colour& c) {
  auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
  pixel[0] = byte(c.b), pixel[1] = byte(c.g), pixel[2] = byte(c.r), pixel[3] = 0xFF;
}

// A number in 0..1 fixed by two integers.
double Hash(int64_t a, int64_t b) {
  uint64_t h = uint64_t(a) * 0x9E3779B97F4A7C15ull ^ (uint64_t(b) + 0x632BE59BD9B4E019ull);
  h ^= h >> 31, h *= 0xBF58476D1CE4E5B9ull, h ^= h >> 29;
  return double(h >> 11) / double(1ull << 53);
}

// ---- The lighthouse on its cliff, at the left of both pictures -------------

constexpr double kTowerX = 100, kTowerTop = 150, kTowerFoot = 300;

struct TowerColours {
  Colour cliff, red, white, iron, lamp;
};
constexpr uint32_t kNightLamp = kShipLampRgb;

// The cliff, the striped tower, its gallery, the lamp room and the roof;
// nothing where (x, y) lies beside them.
std::optional<Colour> Lighthouse(double x, double y, const TowerColours& c) {
  const double dx = x - kTowerX;
  if (y >= 96 && y < 112 && std::fabs(dx) < (y - 96) / 16 * 20) return c.iron;  // the roof
  if (y >= 112 && y < 142 && std::fabs(dx) < 15)
    return std::fabs(std::fabs(dx) - 8) < 1 ? c.iron : c.lamp;  // the lamp behind its window bars
  if (y >= 142 && y < 150 && std::fabs(dx) < 28) return c.iron;  // the gallery
  if (y >= kTowerTop && y < kTowerFoot) {
    const double half = 18 + (y - kTowerTop) / (kTowerFoot - kTowerTop) * 12;
    if (std::fabs(dx) < half) {
      const Colour band = int((y - kTowerTop) / 30) % 2 == 0 ? c.red : c.white;
      return dx < -half * 0.35 ? Towards(band, Hex(0), 0.35) : band;  // the shaded side
    }
  }
  const double cliffTop = 300 + 0.004 * (x - 60) * (x - 60) + 4 * std::sin(x * 0.3);
  if (x < 215 && y >= cliffTop) return c.cliff;
  return std::nullopt;
}

// ---- A ship under sail, its bow to the left --------------------------------

// The ship with its waterline centred on (cx, waterline), drawn `scale` times
// its size; nothing where (x, y) is not on it.
std::optional<Colour> Ship(double x, double y, double cx, double waterline, double scale, const Colour& hull,
                           const Colour& canvas, const Colour& lantern) {
  const double u = (x - cx) / scale, v = (y - waterline) / scale;  // the ship's own units
  if (v >= -12 && v < 0 && u > -48 + (v + 12) * 1.2 && u < 40) return hull;
  if (std::hypot(u - 38, v + 18) < 2.5) return lantern;
  for (double mast : {-14.0, 16.0}) {
    if (v >= -70 && v < -12 && std::fabs(u - mast) < 1) return hull;
    for (double top : {-64.0, -40.0}) {
      const double depth = (v - top) / 22;
      if (depth >= 0 && depth < 1 && std::fabs(u - mast) < 14 + 3 * depth) return canvas;
    }
  }
  return std::nullopt;
}

// ---- The rocks off the point -------------------------------------------------

struct Peak {
  double x, height;
};
constexpr Peak kPeaks[] = {{330, 22}, {365, 40}, {392, 28}, {430, 46}, {462, 20}};
constexpr double kRockBase = 345;

// How far the rocks rise at x; below 0 beside them.
double RockHeight(double x) {
  double height = -1e9;
  for (const Peak& peak : kPeaks) height = std::max(height, peak.height - std::fabs(x - peak.x) * 1.3);
  return height;
}

}  // namespace

void DrawShip(int32_t frame, int32_t width, int32_t height, uint8_t* bgra) {
  const double f = frame;
  const double horizon = 250;
  const TowerColours tower{Hex(0x14140F), Hex(0x6A2620), Hex(0x8A8780), Hex(0x18181C), Hex(kNightLamp)};
  const Colour beamLight = Hex(0xFFF0C0), rain = Hex(0x8090A0), foam = Hex(0xB8C4CC);
  // The beam swings out over the sea and back twice; the ship sails from
  // beyond the right edge past the rocks and out at the left.
  const double beam = 0.22 + 0.28 * std::sin(2 * kPi * f / 60);
  const double shipX = 880 - f * 8.2, waterline = 282 + 2 * std::sin(f * 2 * kPi / 15);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      Colour c;
      if (py < horizon) {
        c = Towards(Hex(0x070B18), Hex(0x1C2A44), py / horizon);
        // Storm clouds drifting; a few stars between them.
        if (py > 20 && py < 140) {
          const double cloud = 0.5 + 0.5 * std::sin(px * 0.012 + f * 0.03 + std::sin(py * 0.05) * 2);
          c = Towards(c, Hex(0x04060C), 0.5 * cloud * std::sin(kPi * (py - 20) / 120));
        } else if (py < 200 && Hash(x, y) > 0.9985) {
          c = Hex(0xC8CCD8);
        }
      } else {
        c = Towards(Hex(0x1A2C44), Hex(0x060E18), (py - horizon) / (height - horizon));
        const double spacing = 6 + (py - horizon) * 0.12;
        if (std::fmod(py + 6 * std::sin(px * 0.02 + f * 0.25 + py * 0.1), spacing) < 1.2)
          c = Towards(c, Hex(0x2E4A66), 0.6);
      }
      // The lamp's glow round the lantern room.
      const double fromLamp = std::hypot(px - kShipLampX, py - kShipLampY);
      c = Towards(c, Hex(kNightLamp), 0.6 * std::exp(-std::max(fromLamp - 15, 0.0) / 25));
      if (auto ship = Ship(px, py, shipX, waterline, 1, Hex(0x2A1C14), Hex(0x5C5A50), Hex(0xFFD070))) c = *ship;
      // The rocks, with the surf breaking at their foot.
      const double rock = RockHeight(px);
      if (rock > 0 && py >= kRockBase - rock && py < kRockBase + 7 + 3 * std::sin(px * 0.2)) {
        const bool lee = std::fmod(px, 37) < 12;
        c = Hex(lee ? 0x26292E : 0x121418);
      }
      const double surf = std::sin(px * 0.35 + f * 0.9) * std::sin(px * 0.13 - f * 0.4);
      const double spray = 3 + 14 * std::max(surf, 0.0);  // how high the surf breaks here
      if (rock > -24 && py >= kRockBase + 6 - spray && py < kRockBase + 9) c = Towards(c, foam, 0.7 - 0.3 * surf);
      const std::optional<Colour> lighthouse = Lighthouse(px, py, tower);
      if (lighthouse) c = *lighthouse;
      // The beam: a narrow wedge from the lamp, softer at its edges and far off.
      if (!lighthouse && px > kShipLampX) {
        const double off = std::fabs(std::atan2(py - kShipLampY, px - kShipLampX) - beam);
        const double across = off < 0.045 ? 1 : std::exp(-(off - 0.045) / 0.02);
        c = Towards(c, beamLight, 0.55 * across * std::exp(-fromLamp / 900));
      }
      // Rain slanting down, moving on each frame (the tower stands clear of it).
      const double slant = px + py * 0.35 + f * 17;
      const double lane = std::floor(slant / 41);
      if (!lighthouse && std::fmod(slant, 41) < 1 && std::fmod(py + f * 29 + lane * 13, 37) < 12)
        c = Towards(c, rain, 0.25);
      Store(bgra + (size_t(y) * size_t(width) + size_t(x)) * 4, c);
    }
  }
}

namespace {

// Noise that moves smoothly between random values `rate` times a second:
// the lower the rate, the deeper the sound. Depends on the time only.
double SmoothNoise(double t, double rate, int64_t seed) {
  const double at = t * rate;
  const int64_t knot = int64_t(std::floor(at));
  const double u = at - double(knot), ease = u * u * (3 - 2 * u);
  const double a = Hash(knot, seed) * 2 - 1, b = Hash(knot + 1, seed) * 2 - 1;
  return a + (b - a) * ease;
}

// The ship's bell: a struck tone of a few partials that rings away.
double Bell(double t) {
  if (t < 0) return 0;
  constexpr double kBase = 740;
  constexpr double kPartials[][2] = {{1, 1}, {2.0, 0.5}, {2.76, 0.35}, {5.4, 0.15}};
  double v = 0;
  for (const auto& partial : kPartials) v += partial[1] * std::sin(2 * kPi * kBase * partial[0] * t);
  return v * std::exp(-t * 2.5) * std::min(t * 400, 1.0);
}

// The ship's horn: a low reedy note that swells and dies, `length` seconds.
double Horn(double t, double length) {
  if (t < 0 || t >= length) return 0;
  const double envelope = std::min({t / 0.25, (length - t) / 0.4, 1.0});
  double v = 0;
  for (int harmonic = 1; harmonic <= 5; ++harmonic) v += std::sin(2 * kPi * 98 * harmonic * t) / harmonic;
  return v * envelope;
}

}  // namespace

void ShipSound(int64_t first, int32_t count, int16_t* samples) {
  const double seconds = double(kShipFrames) / 15;
  for (int32_t i = 0; i < count; ++i) {
    const double t = double(first + i) / kShipSoundRate;
    // The swell of the sea under a gusting wind, faded in and out.
    const double swell = 0.6 + 0.4 * std::sin(2 * kPi * t / 2.5);
    const double gust = 0.5 + 0.5 * std::sin(2 * kPi * t / 3.3 + 1);
    double v = 0.22 * swell * SmoothNoise(t, 300, 1) + 0.05 * gust * SmoothNoise(t, 2400, 2);
    v += 0.18 * Horn(t - 1.0, 1.8);
    for (double strike : {4.0, 4.6, 5.2}) v += 0.12 * Bell(t - strike);
    const double fade = std::min({t / 0.3, (seconds - t) / 0.5, 1.0});
    samples[i] = int16_t(std::lrint(std::clamp(v * std::max(fade, 0.0), -1.0, 1.0) * 32767));
  }
}

void DrawDawn(int32_t, int32_t width, int32_t height, uint8_t* bgra) {
  const double horizon = 300, sunX = 560, sunRadius = 36;
  const TowerColours tower{Hex(0x3A3A30), Hex(0xB03A2E), Hex(0xE8E4DA), Hex(0x2A2A30), Hex(0xFFF4D0)};
  const Colour glow = Hex(0xFFD890), glitter = Hex(0xFFD8A0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      Colour c;
      if (py < horizon) {
        // Night still at the top, warm towards the sun.
        const double t = std::pow(py / horizon, 1.6);
        c = t < 0.6 ? Towards(Hex(kDawnSkyTopRgb), Hex(0x8A6A88), t / 0.6)
                    : Towards(Hex(0x8A6A88), Hex(0xF6B070), (t - 0.6) / 0.4);
        const double fromSun = std::hypot(px - sunX, py - horizon);
        c = fromSun < sunRadius ? Hex(0xFFE8B0) : Towards(c, glow, 0.5 * std::exp(-(fromSun - sunRadius) / 40));
        // Thin pink clouds lit from below.
        const double band = std::fabs(py - (200 + 12 * std::sin(px * 0.01)));
        if (band < 3 + 2 * std::sin(px * 0.03) && std::sin(px * 0.008 + 1) > -0.2)
          c = Towards(c, Hex(0xE89A8A), 0.6);
      } else {
        c = Towards(Hex(0x6A7A9A), Hex(0x22344E), (py - horizon) / (height - horizon));
        // The sun's road on the water.
        if (std::fabs(px - sunX) < 30 + (py - horizon) * 0.5 && std::fmod(py, 7) < 1.5 && Hash(x / 6, y) > 0.45)
          c = Towards(c, glitter, 0.8);
        else if (std::fmod(py + 5 * std::sin(px * 0.02), 9 + (py - horizon) * 0.1) < 1)
          c = Towards(c, Hex(0x8A9AB8), 0.4);
      }
      // The ship safe, far out on the horizon.
      if (auto ship = Ship(px, py, 700, horizon + 1, 0.35, Hex(0x3A2A20), Hex(0xF2E9D0), Hex(0xFFD070))) c = *ship;
      if (auto lighthouse = Lighthouse(px, py, tower)) c = *lighthouse;
      Store(bgra + (size_t(y) * size_t(width) + size_t(x)) * 4, c);
    }
  }
}

}  // namespace moviegen
