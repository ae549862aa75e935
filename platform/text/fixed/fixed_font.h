#pragma once
// Fonts with fixed metrics for tests: every character but CR and LF is
// half the font's height wide (bold faces one pixel more), and drawing
// records each line instead of drawing glyphs.

#include <set>
#include <string>
#include <vector>

#include "platform/text/font.h"

namespace platform::text::fixed {

struct DrawnLine {
  std::string family;
  int32_t height = 0;
  int32_t weight = 0;
  std::string text;
  int32_t x = 0, y = 0;  // the cell's top-left corner
  gfx::Color color = 0;
  bool clipped = false;  // drawn with a clip rectangle
};

class FixedFontSystem final : public FontSystem {
 public:
  // Every family opens except those named here.
  std::set<std::string> missingFamilies;
  // Families whose own face fails to open (from the file "<family>.ttf"):
  // the family `fallback` opens in their place, unless it is missing too.
  std::set<std::string> brokenFamilies;
  std::string fallback = "Fallback";

  bool AddFontFile(const std::string& path) override;

  // Every line drawn by the fonts of this system, in order.
  std::vector<DrawnLine> drawn;
  // Fonts opened so far, and font files added.
  int32_t opened = 0;
  std::vector<std::string> files;

  static int32_t CharWidth(int32_t height, int32_t weight) { return height / 2 + (weight >= 600 ? 1 : 0); }

 protected:
  std::unique_ptr<Font> OpenFont(const std::string& family, int32_t height, int32_t weight, gfx::Device* device,
                                 std::vector<FaceFailure>* failures) override;
};

}  // namespace platform::text::fixed
