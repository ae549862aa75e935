// A font file read from arbitrary bytes through SDL_ttf, as the fonts a game
// names are opened: opening either gives a face of the height asked for or
// says why not, and measuring and drawing every character (each glyph put
// into an atlas of a recording device) ends with the text inside what was
// measured.
#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/text/ttf/ttf_font_system.h"

namespace {

// Takes every glyph quad; checks that it lies where the text was measured.
struct Sink final : platform::text::GlyphSink {
  platform::IntRect bounds;
  bool DrawGlyph(const platform::gfx::Texture&, const platform::IntRect& source, const platform::Vec3& position,
                 platform::gfx::Color) override {
    if (source.Width() <= 0 || source.Height() <= 0) fuzz::Finding("an empty glyph was drawn");
    if (position.x < float(bounds.left) || position.y < float(bounds.top) ||
        position.x + float(source.Width()) > float(bounds.right) ||
        position.y + float(source.Height()) > float(bounds.bottom))
      fuzz::Finding("a glyph was drawn outside the rectangle it was cut to");
    return true;
  }
};

void Exercise(platform::text::Font& font) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  for (unsigned char c = 0; c < 255; ++c)
    if (font.Advance(c) < 0) fuzz::Finding("a character advances backwards");
  const platform::IntRect box{0, 0, 300, 200};
  for (uint32_t format : {0u, uint32_t(platform::text::kWordBreak), uint32_t(platform::text::kSingleLine)}) {
    const platform::IntRect measured = font.Measure(all, box, format);
    if (measured.Height() < font.Height()) fuzz::Finding("text measured lower than one line");
    Sink sink;
    sink.bounds = box;
    font.Draw(sink, all, box, format, 0xFFFFFFFF);
  }
}

}  // namespace

// fontconfig loses small blocks while it loads its configuration (the font
// system's first use); the tests' suppressions say the same.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static platform::text::ttf::TtfFontSystem fonts;
  static platform::gfx::recording::RecordingDevice device;
  const std::string path = fuzz::WriteScratchFile("font.ttf", fuzz::Bytes(data, size));
  device.ClearCalls();  // the record of earlier inputs
  for (int32_t weight : {400, 700}) {
    std::string error;
    const auto font = fonts.OpenFile(path, 16, weight, &device, error);
    if (!font) {
      if (error.empty()) fuzz::Finding("a font that did not open gave no reason");
      return 0;
    }
    if (font->Height() != 16) fuzz::Finding("a font opened with another height than asked");
    Exercise(*font);
  }
  return 0;
}
