/*
 * Fetches reference bitmaps by name through a cache and answers questions about their pixels:
 * single reads, colour counts over an area, and a comparison of two pictures guided by the colours
 * of a third. Reads outside a picture are clamped to its edge or wrapped round. The area functions
 * first cut each axis into runs of coordinates that read alike, then visit each pair of runs once
 * and weight it by the product of their lengths. The work is thus bounded by the picture sizes,
 * however large the area.
 */
#include "scene/ref_file.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "archive/archive_picture.h"
#include "archive/cif.h"
#include "base/errors.h"
#include "base/names.h"
#include "platform/image/decode.h"

namespace {

// A stretch of coordinates that read the same pixels, counted as often as it
// is long: either one coordinate, or a run where every read is clamped to
// the same edge. `at` is the coordinate to read for all of it.
struct Run {
  int64_t at;
  uint64_t count;
};

// Coordinates [begin, end) where a read lands inside its picture.
struct Inside {
  int64_t begin, end;
};

// [from, to) for clamped reads: coordinates where some read lands inside its
// picture one by one, the runs between them (all reads on an edge) whole.
std::vector<Run> ClampedRuns(int64_t from, int64_t to, std::initializer_list<Inside> inside) {
  // For -5 to 10 over a picture side of 4 the cuts are -5, 0, 4 and 10. That gives one run of 5 at
  // -5, single coordinates 0 to 3, and one run of 6 at 4: 15 in all, the length of the range.
  std::vector<Run> runs;
  if (from >= to) return runs;
  std::vector<int64_t> cuts{from, to};
  for (const Inside& part : inside) {
    // Clamping keeps the cuts within the range asked for, so the counts add up to its length.
    cuts.push_back(std::clamp(part.begin, from, to));
    cuts.push_back(std::clamp(part.end, from, to));
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const int64_t begin = cuts[i], end = cuts[i + 1];
    // No part begins or ends between two neighbouring cuts, so testing the first coordinate
    // settles it for the whole stretch.
    const bool read = std::any_of(inside.begin(), inside.end(),
                                  [&](const Inside& part) { return part.begin <= begin && begin < part.end; });
    if (!read) {
      runs.push_back({begin, static_cast<uint64_t>(end - begin)});
      continue;
    }
    for (int64_t at = begin; at < end; ++at) runs.push_back({at, 1});
  }
  return runs;
}

// [from, to) wrapped onto a picture side of `size` > 0: each picture
// coordinate with how often the range lands on it.
std::vector<Run> WrappedRuns(int64_t from, int64_t to, int32_t size) {
  std::vector<Run> runs;
  if (from >= to) return runs;
  // For -1 to 5 on a side of 4, length is 6, rounds 1, extra 2 and start 3. Coordinates 3 and 0
  // are hit twice, 1 and 2 once.
  const uint64_t length = static_cast<uint64_t>(to - from);
  const uint64_t rounds = length / static_cast<uint64_t>(size);
  const int64_t extra = static_cast<int64_t>(length % static_cast<uint64_t>(size));
  // The remainder of a negative number is negative in C++; adding size brings it into 0 to size -
  // 1.
  const int64_t start = (from % size + size) % size;
  for (int64_t at = 0; at < size; ++at) {
    const uint64_t count = rounds + (((at - start + size) % size) < extra ? 1 : 0);
    if (count != 0) runs.push_back({at, count});
  }
  return runs;
}

std::vector<Run> AxisRuns(int64_t from, int64_t to, int32_t size, RefFile::Addressing mode) {
  return mode == RefFile::Addressing::Wrap ? WrappedRuns(from, to, size) : ClampedRuns(from, to, {{0, size}});
}

}  // namespace

RefFile* RefFile::Get(Cache* cache, Cif* archive, const std::string& name, const std::string& tree) {
  if (!cache) FatalError("RefFile::Get", "No reference bitmap cache is installed");
  // The upper-case name is the whole key, so lookups ignore case, and a hit returns the cached
  // picture whatever archive and tree were passed.
  const std::string key = MakeUpperCopy(name);
  if (RefFile* cached = cache->AddRef(key)) return cached;
  std::unique_ptr<RefFile> file(new RefFile(key));
  file->Load(archive, tree);  // a failed load is cached as an empty picture all the same
  // Taken before Insert, since the local pointer need not hold the file afterwards.
  RefFile* entered = file.get();
  cache->Insert(file);
  return entered;
}

void RefFile::Release(Cache* cache, RefFile* file) {
  // Without the cache the file went with it.
  if (file && cache) cache->Release(file);
}

bool RefFile::Load(Cif* archive, const std::string& tree) {
  if (!archive) {
    ReportWarning(Format("Initialization error - could not extract file %s from tree %s", name_.c_str(),
                         tree.empty() ? "CIFTREE" : tree.c_str()));
    return false;
  }
  std::optional<ArchivePicture> loaded = LoadArchivePicture(*archive, name_, tree);
  if (!loaded) return false;
  width_ = loaded->picture.width;
  height_ = loaded->picture.height;
  hasAlpha_ = loaded->hasAlpha;
  pixels_ = std::move(loaded->picture.pixels);
  // Without an alpha channel the top byte is set to opaque, so 0x00112233 reads as 0xFF112233 in
  // GetPixel and in the colour counts.
  if (!hasAlpha_)
    for (uint32_t& pixel : pixels_) pixel |= 0xFF000000u;
  WriteDebugLog(Format("Ref file %s has width %i, height %i and byte stride %i", name_.c_str(), width_, height_,
                       Stride()));
  return true;
}

uint32_t RefFile::GetPixel(Addressing mode, int64_t x, int64_t y) const {
  // The arithmetic below needs sides above 0: it would otherwise divide by 0 or clamp to an upper
  // bound of -1.
  if (IsEmpty()) return 0;
  if (mode == Addressing::Wrap) {
    // On a width of 4, x = -1 becomes 3 and x = 4 becomes 0.
    x = (x % width_ + width_) % width_;
    y = (y % height_ + height_) % height_;
  } else {
    x = std::clamp<int64_t>(x, 0, width_ - 1);
    y = std::clamp<int64_t>(y, 0, height_ - 1);
  }
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void RefFile::SampleArea(ColorCounts& counts, Addressing mode, int64_t left, int64_t top, int64_t right,
                         int64_t bottom) const {
  if (right <= left || bottom <= top) return;
  if (IsEmpty()) {
    // An empty picture reads as 0 everywhere, so the whole area is entered under that colour
    // without a loop.
    counts[0] += static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
    return;
  }
  const std::vector<Run> columns = AxisRuns(left, right, width_, mode);
  // A column run of 5 and a row run of 3 stand for 15 equal reads, so one read adds 15.
  for (const Run& row : AxisRuns(top, bottom, height_, mode))
    for (const Run& column : columns) counts[GetPixel(mode, column.at, row.at)] += column.count * row.count;
}

RefFile::DifferenceCounts RefFile::CompareAreas(const RefFile& source, const platform::IntRect& sourceRect,
                                                const RefFile& before, const platform::IntRect& beforeRect,
                                                const RefFile& after, const platform::IntRect& afterRect,
                                                uint32_t beforeColor, uint32_t afterColor, int32_t tolerance) {
  constexpr Addressing kClamp = Addressing::Clamp;
  // These offsets turn a source coordinate into the matching one in the other picture, lining up
  // the top left corners of the rectangles. The size of beforeRect and afterRect is not used.
  const int64_t beforeDx = int64_t{beforeRect.left} - sourceRect.left;
  const int64_t beforeDy = int64_t{beforeRect.top} - sourceRect.top;
  const int64_t afterDx = int64_t{afterRect.left} - sourceRect.left;
  const int64_t afterDy = int64_t{afterRect.top} - sourceRect.top;
  // Each picture's extent is given in source coordinates: with an offset of 8, a picture 20 wide
  // covers -8 to 12. A stretch is one run only where all three reads are clamped on this axis.
  const std::vector<Run> columns =
      ClampedRuns(sourceRect.left, sourceRect.right,
                  {{0, source.width_}, {-beforeDx, before.width_ - beforeDx}, {-afterDx, after.width_ - afterDx}});
  const std::vector<Run> rows =
      ClampedRuns(sourceRect.top, sourceRect.bottom,
                  {{0, source.height_}, {-beforeDy, before.height_ - beforeDy}, {-afterDy, after.height_ - afterDy}});

  DifferenceCounts counts;
  for (const Run& row : rows) {
    for (const Run& column : columns) {
      const int64_t x = column.at, y = row.at;
      const uint32_t mask = source.GetPixel(kClamp, x, y) & 0xFFFFFF;
      const int64_t beforeBlue = before.GetPixel(kClamp, x + beforeDx, y + beforeDy) & 0xFF;
      const int64_t afterBlue = after.GetPixel(kClamp, x + afterDx, y + afterDy) & 0xFF;
      // Only the lowest byte of each pixel is compared, its difference counted three times. With a
      // tolerance of 30, a difference of 10 is unchanged and 11 is changed.
      const bool changed = 3 * std::abs(beforeBlue - afterBlue) > tolerance;
      const uint64_t n = column.count * row.count;
      // Source pixels of the first colour pass when unchanged, those of the second when changed;
      // others are not counted. If both colours are equal, the first takes them all.
      if (mask == (beforeColor & 0xFFFFFF)) (changed ? counts.beforeFail : counts.beforePass) += n;
      else if (mask == (afterColor & 0xFFFFFF)) (changed ? counts.afterPass : counts.afterFail) += n;
    }
  }
  return counts;
}
