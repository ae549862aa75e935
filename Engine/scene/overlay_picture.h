#pragma once
// The picture an overlay kind draws from: one use of a shared picture of the
// surface cache, fetched by name from the scripts' archive, and the drawing
// of one source rectangle of it at one place.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "render/surface.h"

class OverlayPicture {
 public:
  // Pictures are made in what `surfaces` gives at the time (none when it is
  // empty or gives null).
  using SurfaceSource = std::function<SurfaceContextPtr()>;
  explicit OverlayPicture(SurfaceSource surfaces) : surfaces_(std::move(surfaces)) {}
  // Gives the picture back to the cache.
  ~OverlayPicture();
  OverlayPicture(const OverlayPicture&) = delete;
  OverlayPicture& operator=(const OverlayPicture&) = delete;

  // Fetches `name` from `tree` (empty: the main tree), then gives back the
  // picture held before, so that naming the same picture never reloads it.
  // Without an archive there is no picture. `askedBy` ends the warning of a
  // picture that cannot be loaded.
  void Change(const std::string& name, const std::string& tree, const std::string& askedBy = {});
  // `source` of the picture at `dest`, which must be of the same size (a
  // fatal error otherwise). Nothing without a picture.
  void Draw(const platform::IntRect& source, const platform::IntRect& dest, const platform::Matrix& transform,
            uint32_t color) const;

  const std::string& Name() const { return name_; }
  const Surface* GetSurface() const { return surface_; }

 private:
  SurfaceSource surfaces_;
  std::string name_;
  Surface* surface_ = nullptr;
};
