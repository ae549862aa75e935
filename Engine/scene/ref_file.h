#pragma once
// A reference picture: a picture from the archive that is never shown, only
// read, to tell what lies under the mouse (a colour-coded map of a scene),
// whether a pixel is opaque, how many pixels of each colour a region holds,
// and whether a picture changed between two states. It lives in memory as
// 32-bit ARGB words (alpha in the top byte, blue in the low one); a picture
// whose file header says it has no alpha reads with alpha 0xFF everywhere.
//
// Files are shared by upper-cased name through a cache with use counts,
// which its owner (the application) lends to the scenes; the tree is not part
// of the key. A picture that cannot be loaded is cached as a 0x0 picture, after one
// warning, that answers 0 for every read.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/os/rect.h"
#include "qvui/render/named_registry.h"

class Cif;

class RefFile {
 public:
  using Cache = NamedRegistry<RefFile>;

  // How coordinates outside the picture are read.
  enum class Addressing {
    Wrap = 0,   // the picture repeats
    Clamp = 1,  // the nearest edge pixel
  };

  // Colour -> how many pixels have it.
  using ColorCounts = std::map<uint32_t, uint64_t>;

  // What Difference counts: pixels that stayed or changed where the mask
  // says they must stay (before) or must change (after).
  struct DifferenceCounts {
    uint64_t beforePass = 0, beforeFail = 0, afterPass = 0, afterFail = 0;
  };

  // The shared file of that name in `cache`, with one more use: the cached
  // one, else loaded from `tree` of `archive` (the main tree when empty) and
  // cached. Without a cache it is a fatal error.
  static RefFile* Get(Cache* cache, Cif* archive, const std::string& name, const std::string& tree);
  // One use less in `cache`; the file goes with its last use. A null file
  // does nothing, and so does a null cache: the files went with it.
  static void Release(Cache* cache, RefFile* file);

  // The word at (x, y) under the addressing; 0 for an empty picture.
  uint32_t GetPixel(Addressing mode, int64_t x, int64_t y) const;
  bool IsOpaqueAt(Addressing mode, int64_t x, int64_t y) const { return (GetPixel(mode, x, y) >> 24) != 0; }
  bool IsColorAt(Addressing mode, int64_t x, int64_t y, uint32_t color) const {
    return GetPixel(mode, x, y) == color;
  }
  // Adds every pixel of [left, right) x [top, bottom) to `counts`. The cost
  // follows the picture's size, not the area's.
  void SampleArea(ColorCounts& counts, Addressing mode, int64_t left, int64_t top, int64_t right,
                  int64_t bottom) const;

  // Compares `before` at beforeRect with `after` at afterRect where the mask
  // `source` at sourceRect has beforeColor (must stay) or afterColor (must
  // change); other mask colours count nothing. A pixel changed when three
  // times the difference of the blue bytes exceeds `tolerance`. Colours are
  // compared without alpha; every picture is read clamped at its own
  // coordinates. The rectangles must have one size.
  static DifferenceCounts CompareAreas(const RefFile& source, const platform::IntRect& sourceRect,
                                       const RefFile& before, const platform::IntRect& beforeRect,
                                       const RefFile& after, const platform::IntRect& afterRect,
                                       uint32_t beforeColor, uint32_t afterColor, int32_t tolerance);

  const std::string& GetName() const { return name_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool HasAlpha() const { return hasAlpha_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
  // Bytes per row.
  int32_t Stride() const { return width_ * 4; }

 private:
  explicit RefFile(std::string name) : name_(std::move(name)) {}
  // False, after a warning, when the picture cannot be had; the file stays 0x0.
  bool Load(Cif* archive, const std::string& tree);

  std::string name_;
  int32_t width_ = 0, height_ = 0;
  bool hasAlpha_ = false;
  std::vector<uint32_t> pixels_;  // rows top to bottom, alpha already forced when the picture has none
};
