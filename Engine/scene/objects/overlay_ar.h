#pragma once
// The overlay: one rectangle of a shared picture drawn at one place, or at
// every Rect of an "onScreen" table, tinted by a colour and placed through
// the object's world transform.
//
//   AR:Overlay{ ovl = "Lighthouse", source = Rect:New(0, 0, 320, 240),
//               onScreen = Rect:New(0, 0, 320, 240),       -- or { r1, r2, ... }
//               transform = Matrix.Scaling(2.5, 2.5, 1), modColor = Color:New(...) }
//
// The rectangles never scale the picture: source and destination must have
// the same size (a fatal error at the first draw otherwise); scaling and
// rotation come from the transform. A table of placements is kept in the
// object's script table, so scripts may change it in place; every value must
// be a Rect when it is set, and a value that is not one by the time it is
// drawn is skipped with one warning, since drawing runs outside any
// protected call.

#include <cstdint>
#include <string>

#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "scene/ar.h"
#include "scene/overlay_picture.h"

class OverlayAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.Overlay";

  // Pictures are made in what `surfaces` gives at the time (none when it
  // is empty or gives null).
  OverlayAR(UI::EventHandler& context, OverlayPicture::SurfaceSource surfaces);

  // The overlay of the handle at `index`; anything else is the argument type
  // error naming "QV.Overlay".
  static OverlayAR* Check(lua_State* L, int index);
  // Draws the overlay's picture with placements given by the caller instead
  // of the object's own. Nothing without a picture.
  static void RenderAt(const OverlayAR& overlay, const platform::IntRect& source, const platform::IntRect& dest,
                       const platform::Matrix& transform, uint32_t color);

  const std::string& Picture() const { return picture_.Name(); }
  const std::string& Tree() const { return tree_; }
  const platform::IntRect& Source() const { return source_; }
  // The single placement; unused while OnScreenIsTable.
  const platform::IntRect& OnScreen() const { return onScreen_; }
  bool OnScreenIsTable() const { return onScreenIsTable_; }
  uint32_t ModColor() const { return modColor_; }
  const Surface* GetSurface() const { return picture_.GetSurface(); }

 protected:
  void EngRender() const override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State*) override { return false; }

 private:
  // "onScreen" from the value at `index`: a table whose values are all Rects
  // (kept in the script table), else a Rect.
  void SetOnScreen(lua_State* L, int index);
  // Every placement of the table in the script table.
  void RenderTable() const;

  OverlayPicture picture_;
  std::string tree_;
  platform::IntRect source_{};
  platform::IntRect onScreen_{};
  bool onScreenIsTable_ = false;
  uint32_t modColor_ = 0xFFFFFFFF;
  // A placement that is no Rect was reported since "onScreen" was last set.
  mutable bool reportedBadPlacement_ = false;
};
