#include "render/letterbox.h"

platform::IntRect LetterboxGameRect(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};  // a minimised or not yet sized window
  // Each size truncated toward zero, so the rectangle never leaves the screen.
  double ratio = static_cast<double>(width) / height;
  constexpr double kGameRatio = 4.0 / 3.0;
  if (ratio > kGameRatio) {
    auto gameWidth = static_cast<int32_t>(height / 600.0 * 800.0);
    auto left = static_cast<int32_t>((width - gameWidth) * 0.5);
    return {left, 0, left + gameWidth, height};
  }
  if (ratio < kGameRatio) {
    auto gameHeight = static_cast<int32_t>(width / 800.0 * 600.0);
    auto top = static_cast<int32_t>((height - gameHeight) * 0.5);
    return {0, top, width, top + gameHeight};
  }
  return {0, 0, width, height};
}
