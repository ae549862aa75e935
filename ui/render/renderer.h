#pragma once
// Everything the UI library draws goes through the renderer, which is also
// its resource cache: pictures scaled into rectangles, filled or outlined
// rectangles, strings and laid-out text with an optional shadow, and the
// begin and end of a panel's drawing with its clip rectangle. Rectangles are
// in the coordinates of the panel being drawn: each draw first moves them by
// the clip rectangle's top-left corner and up by the panel's scroll.
//
// Panels draw alpha-blended. An image, rectangle or text part that does not
// lie wholly inside the clip rectangle is not drawn at all.

#include <cstdint>
#include <string>

#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "qvui/render/dx_resource.h"
#include "qvui/render/resource_cache.h"

class DXFont;

class DXRenderer : public DXResourceCache {
 public:
  explicit DXRenderer(platform::text::FontSystem& fonts) : DXResourceCache(fonts) {}

  // Starts a panel: clip := its rectangle, the scroll kept, the sprite
  // begun alpha-blended (the mode it had is remembered), and the panel
  // filled with `background` when that is not transparent.
  void BeginDialog(int32_t scrollY, const platform::Matrix& transform, const platform::IntRect& panel,
                   uint32_t background);
  // Ends the panel: the sprite's transform back to identity, and its begun
  // state and mode as BeginDialog found them.
  bool EndDialog();

  void SetClipRect(const platform::IntRect& clip) { clip_ = clip; }
  const platform::IntRect& ClipRect() const { return clip_; }
  void SetClipping(bool on) { clipping_ = on; }
  bool Clipping() const { return clipping_; }
  // With clipping on, whether `rect` lies wholly inside the clip rectangle;
  // always true with clipping off.
  bool IsRectVisible(const platform::IntRect& rect) const;

  // The element's picture (the whole texture when its source rectangle is
  // empty) scaled into `rect`, tinted by its current image colour. False,
  // drawing nothing, without a texture or sprite, for an empty rectangle, or
  // one not wholly visible.
  bool DrawSprite(const platform::IntRect& rect, const platform::Matrix& transform, const DXResource& element);
  // A filled or outlined rectangle, its corners through `transform`.
  bool DrawRect(const platform::IntRect& rect, const platform::Matrix& transform, uint32_t color, bool outline);
  // `length` characters of `text` (all when negative) in the element's font,
  // format and current text colour; with `shadow` first in black at (1, 1).
  bool DrawString(const platform::Matrix& transform, const std::string& text, const DXResource& element,
                  const platform::IntRect& rect, bool shadow, int32_t length = -1);
  // Laid-out text, cut to the clip rectangle when clipping is on; the shadow
  // is the text in black (the element's alpha) at (1, 1).
  bool DrawText(const platform::Matrix& transform, DXFont& text, const DXResource& element,
                const platform::IntRect& rect, bool shadow);

  // Both corners through the matrix, each coordinate rounded.
  static platform::IntRect TransformRect(const platform::IntRect& rect, const platform::Matrix& matrix);

 private:
  platform::IntRect Offset(const platform::IntRect& rect) const;

  int32_t scrollY_ = 0;
  platform::IntRect clip_{0, 0, 800, 600};
  bool clipping_ = true;
  // The sprite's state as BeginDialog found it.
  bool wasBegun_ = false;
  bool alphaBlendWasOn_ = false;
};
