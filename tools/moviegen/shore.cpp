#include "shore.h"

#include <algorithm>
#include <cmath>

namespace moviegen {

namespace {

struct Rgb {
  int r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {int(a.r + (b.r - a.r) * t), int(a.g + (b.g - a.g) * t), int(a.b + (b.b - a.b) * t)};
}

bool InBox(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// What view `view` shows at (x, y), over the sky, the sea and the sand.
Rgb ShorePixel(int32_t view, int32_t x, int32_t y) {
  constexpr double kPi = 3.14159265358979;
  const double horizon = kShoreHeight * 0.52, waterline = kShoreHeight * 0.72;
  // The sky darkens upwards; the sun has just gone, its glow lies to the west (view 3).
  const double west = std::cos((view - 3) * 2 * kPi / kShoreViews);
  Rgb colour;
  if (y < horizon) {
    colour = Mix(Rgb{52, 44, 92}, Mix(Rgb{150, 110, 140}, Rgb{236, 150, 90}, (west + 1) / 2), y / horizon);
  } else if (y < waterline) {
    colour = Mix(Rgb{44, 84, 120}, Rgb{34, 70, 96}, (y - horizon) / (waterline - horizon));
    // Rolling crests, further apart near the beach.
    const int32_t row = int32_t(y - horizon);
    if (row % 16 == 6 && ((x + row * 11 + view * 53) / 40) % 4 == 0) colour = {170, 196, 210};
  } else {
    colour = Mix(Rgb{196, 172, 120}, Rgb{160, 136, 92}, (y - waterline) / (kShoreHeight - waterline));
    // The surf's edge, scalloped.
    const double edge = waterline + 8 + 6 * std::sin((x + view * 90) * 2 * kPi / 120);
    if (y < edge) colour = {224, 234, 236};
    if (((x * 7 + y * 13 + view) % 97) == 0) colour = {120, 100, 70};  // pebbles
  }
  switch (view) {
    case kShoreNestView: {
      // The cliff rises on the right up to the top of the view; the nest
      // sits on a ledge near its top.
      const double cliffEdge = 430 - 0.35 * (kShoreHeight - y);
      if (x > cliffEdge && y < kShoreHeight * 0.9) {
        colour = Mix(Rgb{110, 98, 86}, Rgb{80, 70, 62}, double(y) / kShoreHeight);
        if ((x / 9 + y / 23) % 7 == 0) colour = {92, 82, 72};  // strata
      }
      if (InBox(x, y, kNestLeft - 20, kNestBottom - 8, kNestRight + 20, kNestBottom + 4)) colour = {96, 90, 80};  // ledge
      const double nx = (x + 0.5 - (kNestLeft + kNestRight) / 2.0) / ((kNestRight - kNestLeft) / 2.0);
      const double ny = (y + 0.5 - (kNestTop + kNestBottom) / 2.0 - 14) / ((kNestBottom - kNestTop) / 3.0);
      if (nx * nx + ny * ny < 1) colour = ((x + y) / 3) % 3 == 0 ? Rgb{150, 112, 64} : Rgb{112, 80, 44};
      // A glint of the matchbox among the twigs.
      if (InBox(x, y, 584, 98, 592, 104)) colour = {210, 50, 40};
      break;
    }
    case 0: {
      // A ship's light far out, low on the horizon.
      const double dx = x + 0.5 - 610, dy = y + 0.5 - (horizon - 5);
      if (dx * dx + dy * dy < 9) colour = {255, 236, 170};
      if (InBox(x, y, 596, int32_t(horizon) - 3, 626, int32_t(horizon))) colour = {30, 26, 34};
      break;
    }
    case 2: {
      // Black rocks in the surf.
      for (int32_t rock = 0; rock < 3; ++rock) {
        const double rx = (x - (200 + rock * 190)) / (70.0 - rock * 12), ry = (y - waterline + 6) / (34.0 - rock * 6);
        if (ry < 0.3 && rx * rx + ry * ry < 1) colour = Mix(Rgb{40, 40, 46}, Rgb{70, 70, 76}, -ry);
      }
      break;
    }
    case 3: {
      // A far ship under the glow.
      if (InBox(x, y, 500, int32_t(horizon) - 6, 540, int32_t(horizon))) colour = {40, 30, 30};
      if (InBox(x, y, 519, int32_t(horizon) - 30, 521, int32_t(horizon) - 6)) colour = {40, 30, 30};
      break;
    }
    case kShoreTowerView: {
      // The tower's foot in white and red bands, its door, the steps.
      if (InBox(x, y, 320, 0, 480, kDoorBottom)) colour = (y / 80) % 2 == 0 ? Rgb{236, 232, 222} : Rgb{190, 56, 52};
      if (InBox(x, y, kDoorLeft - 6, kDoorTop - 6, kDoorRight + 6, kDoorBottom)) colour = {60, 50, 44};
      if (InBox(x, y, kDoorLeft, kDoorTop, kDoorRight, kDoorBottom)) colour = {120, 80, 44};
      if (InBox(x, y, kDoorRight - 14, (kDoorTop + kDoorBottom) / 2, kDoorRight - 8, (kDoorTop + kDoorBottom) / 2 + 6))
        colour = {220, 190, 90};  // the handle
      if (InBox(x, y, 350, kDoorBottom, 450, kDoorBottom + 12)) colour = {150, 146, 140};
      break;
    }
    default:
      break;
  }
  return colour;
}

}  // namespace

void DrawShoreView(int32_t view, uint8_t* bgra) {
  for (int32_t y = 0; y < kShoreHeight; ++y)
    for (int32_t x = 0; x < kShoreWidth; ++x) {
      const Rgb colour = ShorePixel(view, x, y);
      uint8_t* pixel = bgra + (size_t(y) * kShoreWidth + size_t(x)) * 4;
      pixel[0] = uint8_t(colour.b), pixel[1] = uint8_t(colour.g), pixel[2] = uint8_t(colour.r), pixel[3] = 0xFF;
    }
}

}  // namespace moviegen
