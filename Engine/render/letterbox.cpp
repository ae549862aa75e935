/*
 * Fits the design size's shape into a back buffer by comparing width-to-height ratios, then builds
 * the scale and offset that carry design coordinates onto the resulting rectangle.
 */
#include "render/letterbox.h"

#include "base/design_size.h"

platform::IntRect LetterboxGameRect(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};  // a minimised or not yet sized window
  // Each size truncated toward zero, so the rectangle never leaves the screen.
  const double designWidth = kDesignSize.width, designHeight = kDesignSize.height;
  double ratio = static_cast<double>(width) / height;
  const double gameRatio = designWidth / designHeight;
  if (ratio > gameRatio) {
    // For 1280 x 800, 800 / 600 * 800 gives 1066.67, cut to 1066; the spare 214 halves to a left
    // edge of 107 and a right edge of 1173.
    auto gameWidth = static_cast<int32_t>(height / designHeight * designWidth);
    auto left = static_cast<int32_t>((width - gameWidth) * 0.5);
    return {left, 0, left + gameWidth, height};
  }
  if (ratio < gameRatio) {
    auto gameHeight = static_cast<int32_t>(width / designWidth * designHeight);
    auto top = static_cast<int32_t>((height - gameHeight) * 0.5);
    return {0, top, width, top + gameHeight};
  }
  return {0, 0, width, height};
}

platform::Matrix DesignSpaceTransform(const platform::IntRect& gameRect) {
  const float scaleX = static_cast<float>(gameRect.Width()) / static_cast<float>(kDesignSize.width);
  const float scaleY = static_cast<float>(gameRect.Height()) / static_cast<float>(kDesignSize.height);
  // Scaling comes first, so the offset is in screen pixels and is not scaled itself.
  return platform::MatrixMultiply(
      platform::MatrixScaling(scaleX, scaleY, 1.0f),
      platform::MatrixTranslation(static_cast<float>(gameRect.left), static_cast<float>(gameRect.top), 0.0f));
}
