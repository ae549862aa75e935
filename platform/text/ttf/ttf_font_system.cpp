#include "platform/text/ttf/ttf_font_system.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <future>
#include <system_error>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/os/codepage.h"
#include "platform/os/files.h"

namespace platform::text::ttf {

// SDL_ttf stays initialised, and the fontconfig configuration alive, while
// the font system or any of its fonts lives. The configuration (reading the
// system's font settings and caches) loads on a thread of its own from the
// start, while the program goes on making its window; the first font found
// waits for it.
struct TtfFontSystem::Library {
  bool ttfReady = false;

  Library() : loading(StartLoading()) { ttfReady = TTF_Init() == 0; }
  ~Library() {
    if (FcConfig* loaded = Config()) FcConfigDestroy(loaded);
    if (ttfReady) TTF_Quit();
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Null when fontconfig could not load one.
  FcConfig* Config() {
    if (loading.valid()) config = loading.get();
    return config;
  }


 private:
  // Where no thread can be started, at once. Also under AddressSanitizer:
  // its allocator's locks do not follow a fork, so a process forked (as a
  // message box's child is) while this thread allocates waits forever in
  // its first allocation.
  static std::future<FcConfig*> StartLoading() {
#if !defined(__SANITIZE_ADDRESS__)
    try {
      return std::async(std::launch::async, [] { return FcInitLoadConfigAndFonts(); });
    } catch (const std::system_error&) {
    }
#endif
    std::promise<FcConfig*> loaded;
    loaded.set_value(FcInitLoadConfigAndFonts());
    return loaded.get_future();
  }

  std::future<FcConfig*> loading;
  FcConfig* config = nullptr;
};

namespace {

constexpr int kFirstPrintable = 32;
// Taller faces are refused: their glyphs would take more memory than any
// text needs.
constexpr int32_t kTallestFont = 512;
// An atlas page holds at least a few glyphs of its font, and is no larger
// than this on a side.
constexpr int kLargestPage = 2048;
constexpr int kTabSpaces = 4;
constexpr int kPadding = 1;
// Transparent texels kept around a glyph's ink (see InkBounds).
constexpr int kInkMargin = 1;

// Larger font files are refused (the largest faces in common use take a
// few tens of MB).
constexpr int64_t kLargestFontFile = int64_t{64} << 20;

// The whole font file at `path`. Null with `error` set when it cannot be
// read or is too large.
std::shared_ptr<const std::string> ReadFontFile(const std::string& path, std::string& error) {
  FILE* f = IsRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (!f) {
    error = "the font file cannot be opened";
    return nullptr;
  }
  const int64_t size = BytesLeftInFile(f);
  auto bytes = std::make_shared<std::string>();
  const char* trouble = nullptr;
  if (size > kLargestFontFile) {
    trouble = "the font file is larger than 64 MB";
  } else if (size > 0) {
    bytes->resize(static_cast<size_t>(size));
    bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f));
    if (std::ferror(f)) trouble = "the font file cannot be read";
  }
  std::fclose(f);
  if (trouble) {
    error = trouble;
    return nullptr;
  }
  return bytes;
}

// Faces past the best few that cannot be opened are not tried: a system
// whose fonts are all broken gives up quickly.
constexpr int kMostFacesTried = 8;

std::string PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value
             ? reinterpret_cast<const char*>(value)
             : std::string();
}

}  // namespace

struct TtfFontSystem::FaceFile {
  std::string name;  // family and style, in UTF-8
  std::string path;
  int index = 0;
  bool bold = false;  // the face itself is bold
};

namespace {

// The faces fontconfig offers for the family and weight, best first.
std::vector<TtfFontSystem::FaceFile> FindFaces(FcConfig* config, const std::string& family, int32_t weight) {
  std::vector<TtfFontSystem::FaceFile> faces;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return faces;
  const std::string utf8 = Cp1252ToUtf8(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!sorted) return faces;
  for (int i = 0; i < sorted->nfont && int(faces.size()) < kMostFacesTried; ++i) {
    FcPattern* font = sorted->fonts[i];
    TtfFontSystem::FaceFile face;
    face.path = PatternString(font, FC_FILE);
    if (face.path.empty()) continue;
    int gotWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &gotWeight);
    face.bold = gotWeight >= FC_WEIGHT_DEMIBOLD;
    face.name = PatternString(font, FC_FULLNAME);
    if (face.name.empty()) face.name = PatternString(font, FC_FAMILY) + " " + PatternString(font, FC_STYLE);
    faces.push_back(std::move(face));
  }
  FcFontSetDestroy(sorted);
  return faces;
}

class TtfFont final : public Font {
 public:
  TtfFont(std::shared_ptr<TtfFontSystem::Library> library, std::shared_ptr<const std::string> file, TTF_Font* font,
          int32_t height, gfx::Device* device)
      : Font(height), library_(std::move(library)), file_(std::move(file)), font_(font), device_(device) {}
  ~TtfFont() override { TTF_CloseFont(font_); }

  int32_t Advance(unsigned char c) const override { return Measured(c).advance; }

 protected:
  bool DrawLine(GlyphSink& sink, std::string_view line, int32_t x, int32_t y, gfx::Color color,
                const IntRect* clip) override {
    return WalkLine(line, x, y, clip, [&](const gfx::Texture& atlas, const IntRect& source, int32_t left, int32_t top) {
      return sink.DrawGlyph(atlas, source, {static_cast<float>(left), static_cast<float>(top), 0}, color);
    });
  }

 public:
  bool LineGlyphs(std::string_view line, std::vector<PlacedGlyph>& out) override {
    const size_t before = out.size();
    const bool complete = WalkLine(line, 0, 0, nullptr, [&](const gfx::Texture& atlas, const IntRect& source,
                                                           int32_t left, int32_t top) {
      out.push_back({&atlas, source, left, top});
      return true;
    });
    if (!complete) out.resize(before);
    return complete;
  }

 private:
  // Hands each glyph quad of the line, with the top-left corner of its cell
  // at (x, y) and cut to `clip` when given, to emit(atlas, source, left,
  // top). False when a glyph could not be put in the atlas or emit refused.
  template <class Emit>
  bool WalkLine(std::string_view line, int32_t x, int32_t y, const IntRect* clip, Emit&& emit) {
    // The line's new glyphs go into the atlas before any of its quads is
    // queued: a texture changed under queued drawings makes the renderer
    // finish them first, once per glyph otherwise.
    for (char ch : line) {
      Glyph& glyph = Measured(static_cast<unsigned char>(ch));
      if (glyph.codepoint > ' ' && !glyph.rendered) Render(glyph);
    }
    bool drawn = true;
    int32_t pen = x;
    for (char ch : line) {
      const Glyph& glyph = glyphs_[static_cast<unsigned char>(ch)];
      if (glyph.page >= 0) {
        IntRect source = glyph.source;
        const int32_t left = pen + glyph.offsetX, top = y + glyph.offsetY;
        IntRect dest{left, top, left + source.Width(), top + source.Height()};
        if (clip) {
          const IntRect cut{std::max(dest.left, clip->left), std::max(dest.top, clip->top),
                            std::min(dest.right, clip->right), std::min(dest.bottom, clip->bottom)};
          if (cut.Width() <= 0 || cut.Height() <= 0) {
            pen += glyph.advance;
            continue;
          }
          source = {source.left + cut.left - dest.left, source.top + cut.top - dest.top,
                    source.right - (dest.right - cut.right), source.bottom - (dest.bottom - cut.bottom)};
          dest = cut;
        }
        drawn = emit(*pages_[glyph.page], source, dest.left, dest.top) && drawn;
      } else if (glyph.codepoint > ' ' && glyph.failed) {
        drawn = false;
      }
      pen += glyph.advance;
    }
    return drawn;
  }

 private:
  struct Glyph {
    char32_t codepoint = 0;
    int32_t advance = 0;
    // Where the atlas rectangle's top-left corner lies from the pen's place
    // at the top of the line.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool measured = false;
    bool rendered = false;
    bool failed = false;  // could not be put in the atlas
    int page = -1;        // -1: nothing to draw
    IntRect source;
  };

  // The character's glyph with its metrics, read from the face the first
  // time the character is asked for: a face answers them one glyph load at a
  // time, so opening a font reads none.
  Glyph& Measured(unsigned char c) const {
    Glyph& glyph = glyphs_[c];
    if (glyph.measured) return glyph;
    glyph.measured = true;
    if (c == '\t') {
      glyph.advance = kTabSpaces * Measured(' ').advance;
      return glyph;
    }
    if (c < kFirstPrintable) return glyph;
    glyph.codepoint = Cp1252ToUtf16(std::string(1, static_cast<char>(c)))[0];
    int minx, maxx, miny, maxy, advance;
    if (glyph.codepoint != 0 &&
        TTF_GlyphMetrics32(font_, glyph.codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0) {
      glyph.advance = advance;
      glyph.offsetX = std::min(minx, 0);
    }
    return glyph;
  }

  // Renders the glyph white on transparent into the atlas.
  void Render(Glyph& glyph) {
    glyph.rendered = true;
    // A glyph too large for an atlas page is not rendered at all: a damaged
    // face can claim glyphs thousands of pixels wide, whose rendering alone
    // takes seconds and hundreds of MB. The metrics are the rendering's size.
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(font_, glyph.codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0 ||
        int64_t{std::max(maxx, advance)} - std::min(minx, 0) + kPadding > PageSide() ||
        int64_t{maxy} - std::min(miny, 0) + kPadding > PageSide()) {
      glyph.failed = true;
      return;
    }
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font_, glyph.codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return;  // nothing to draw (an empty glyph)
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) {
      glyph.failed = true;
      return;
    }
    SDL_LockSurface(argb);
    const IntRect ink = InkBounds(argb);
    IntRect place;
    const int page = ink.Width() > 0 ? Place(ink.Width(), ink.Height(), place) : -1;
    if (ink.Width() <= 0) {
      // Nothing to draw (a blank glyph).
    } else if (page < 0) {
      glyph.failed = true;
    } else {
      const auto* first = static_cast<const unsigned char*>(argb->pixels) + ink.top * argb->pitch + ink.left * 4;
      if (pages_[page]->Upload(place, first, argb->pitch)) {
        glyph.page = page;
        glyph.source = place;
        glyph.offsetX += ink.left;
        glyph.offsetY = ink.top;
      } else {
        glyph.failed = true;
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
  }

  // The part of a rendered glyph (a locked ARGB surface as high as a line)
  // its quads draw: what has ink, and one transparent texel around it where
  // the surface has one, which a filter stretching or turning the text
  // samples at the ink's edge. The rest of the line's height is transparent
  // and leaves the target as it is, so it is not drawn at all: most of a
  // glyph's cell is above or below its ink. Empty when nothing has ink.
  static IntRect InkBounds(const SDL_Surface* argb) {
    IntRect ink{argb->w, argb->h, 0, 0};
    for (int y = 0; y < argb->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(argb->pixels) +
                                                          static_cast<size_t>(y) * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        if ((row[x] >> 24) == 0) continue;
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
      }
    }
    if (ink.right <= ink.left) return {};
    return {std::max(ink.left - kInkMargin, 0), std::max(ink.top - kInkMargin, 0),
            std::min(ink.right + kInkMargin, argb->w), std::min(ink.bottom + kInkMargin, argb->h)};
  }

  // Finds room for a w x h glyph: on the current shelf, on a new shelf, or
  // on a new page. The page's index, or -1.
  int Place(int w, int h, IntRect& place) {
    if (!device_ || w <= 0 || h <= 0) return -1;
    if (w + kPadding > PageSide() || h + kPadding > pageSide_) return -1;
    if (!pages_.empty() && shelfX_ + w + kPadding > pageSide_) {
      shelfY_ += shelfHeight_;
      shelfX_ = 0;
      shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h + kPadding > pageSide_) {
      auto page = device_->CreateTexture({pageSide_, pageSide_}, gfx::Pool::Managed);
      if (!page) return -1;
      pages_.push_back(std::move(page));
      shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    place = {shelfX_, shelfY_, shelfX_ + w, shelfY_ + h};
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + kPadding);
    return static_cast<int>(pages_.size()) - 1;
  }

  // The side of the atlas pages: room for a few glyphs of the font, within
  // what the device takes. 0 without a device.
  int PageSide() {
    if (pageSide_ == 0 && device_) {
      const gfx::Size max = device_->MaxTextureSize();
      pageSide_ = std::min({std::max(256, 1 << CeilLog2(Height() * 8)), kLargestPage, max.width, max.height});
    }
    return pageSide_;
  }

  static int CeilLog2(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
  }

  std::shared_ptr<TtfFontSystem::Library> library_;
  // The face reads its glyphs from these bytes for as long as it lives.
  std::shared_ptr<const std::string> file_;
  TTF_Font* font_;
  gfx::Device* device_;
  mutable std::array<Glyph, 256> glyphs_;
  std::vector<std::unique_ptr<gfx::Texture>> pages_;
  int pageSide_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace

TtfFontSystem::TtfFontSystem() : library_(std::make_shared<Library>()) {}
TtfFontSystem::~TtfFontSystem() = default;

std::unique_ptr<Font> TtfFontSystem::OpenFont(const std::string& family, int32_t height, int32_t weight,
                                              gfx::Device* device, std::vector<FaceFailure>* failures) {
  FcConfig* config = library_->Config();
  if (!library_->ttfReady || !config || height <= 0 || height > kTallestFont) return nullptr;
  for (const FaceFile& face : FindFaces(config, family, weight)) {
    std::string error;
    if (std::unique_ptr<Font> font = OpenFace(face, height, weight, device, error)) return font;
    if (failures) failures->push_back({face.name, face.path, error});
  }
  return nullptr;
}

std::vector<std::string> TtfFontSystem::FaceFiles(const std::string& family, int32_t weight) {
  std::vector<std::string> files;
  if (FcConfig* config = library_->Config())
    for (const FaceFile& face : FindFaces(config, family, weight)) files.push_back(face.path);
  return files;
}

std::unique_ptr<Font> TtfFontSystem::OpenFile(const std::string& path, int32_t height, int32_t weight,
                                              gfx::Device* device, std::string& error) {
  if (!library_->ttfReady || height <= 0 || height > kTallestFont) {
    error = "no font of that height";
    return nullptr;
  }
  return OpenFace(FaceFile{path, path, 0, false}, height, weight, device, error);
}

std::unique_ptr<Font> TtfFontSystem::OpenFace(const FaceFile& face, int32_t height, int32_t weight,
                                              gfx::Device* device, std::string& error) {
  // From memory: a glyph loaded from the file would be read with a read of
  // its own each time (a damaged glyph table can make every glyph span most
  // of the file), and a file rewritten or cut while its fonts live would
  // change glyphs not yet drawn.
  std::shared_ptr<const std::string> file = ReadFontFile(face.path, error);
  if (!file) return nullptr;
  SDL_RWops* bytes = SDL_RWFromConstMem(file->data(), static_cast<int>(file->size()));
  TTF_Font* font = bytes ? TTF_OpenFontIndexRW(bytes, 1, height, face.index) : nullptr;
  if (!font) {
    error = TTF_GetError();
    return nullptr;
  }
  // The point size whose cell (ascent + descent) is `height` pixels.
  int size = height;
  const int first = TTF_FontHeight(font);
  if (first > 0 && first != height) {
    size = std::max(1, static_cast<int>(static_cast<int64_t>(height) * height / first));
    TTF_SetFontSize(font, size);
  }
  while (TTF_FontHeight(font) > height && size > 1) TTF_SetFontSize(font, --size);
  if (weight >= 600 && !face.bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  return std::make_unique<TtfFont>(library_, std::move(file), font, height, device);
}

bool TtfFontSystem::AddFontFile(const std::string& path) {
  FcConfig* config = library_->Config();
  return config && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

}  // namespace platform::text::ttf
