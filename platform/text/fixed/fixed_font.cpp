/*
 * Opens fonts whose widths follow from height and weight alone, and logs each drawn line in the
 * system that opened them. Tests set the missing and broken families beforehand and read the log
 * afterwards.
 */
#include "platform/text/fixed/fixed_font.h"

namespace platform::text::fixed {

namespace {

class FixedFont final : public Font {
 public:
  FixedFont(FixedFontSystem& system, std::string family, int32_t height, int32_t weight)
      : Font(height), system_(system), family_(std::move(family)), weight_(weight) {}

  int32_t Advance(unsigned char c) const override {
    return c == '\r' || c == '\n' ? 0 : FixedFontSystem::CharWidth(Height(), weight_);
  }

 protected:
  bool DrawLine(GlyphSink&, std::string_view line, int32_t x, int32_t y, gfx::Color color,
                const IntRect* clip) override {
    system_.drawn.push_back({family_, Height(), weight_, std::string(line), x, y, color, clip != nullptr});
    return true;
  }

 private:
  // Drawing appends to this system, so it must outlive the font.
  FixedFontSystem& system_;
  std::string family_;
  int32_t weight_;
};

}  // namespace

std::unique_ptr<Font> FixedFontSystem::OpenFont(const std::string& family, int32_t height, int32_t weight,
                                                 gfx::Device*, std::vector<FaceFailure>* failures) {
  if (height <= 0) return nullptr;
  std::string opens = family;
  // With "Body" broken, weight 700 reports "Body Bold" from "Body.ttf" and goes on with the
  // fallback, which the missing check below then tests in its place.
  if (brokenFamilies.contains(family)) {
    if (failures) failures->push_back({family + (weight >= 600 ? " Bold" : " Regular"), family + ".ttf", "damaged"});
    opens = fallback;
  }
  if (missingFamilies.contains(opens)) return nullptr;
  ++opened;
  return std::make_unique<FixedFont>(*this, opens, height, weight);
}

bool FixedFontSystem::AddFontFile(const std::string& path) {
  files.push_back(path);
  return true;
}

}  // namespace platform::text::fixed
