#pragma once
// What the scene stack's fixed roots draw with. The stack draws its handlers
// back to front: the viewport root switches drawing into the viewport's
// target, the scenes draw into it, the UI root composes it onto the back
// buffer, the UI draws over it, and the cursor is drawn last.

#include "platform/math/matrix.h"
#include "platform/os/point.h"

class ViewportTarget {
 public:
  virtual ~ViewportTarget() = default;
  // Drawing goes into the viewport's target from now on.
  virtual void BeginRender() = 0;
  // The target's picture onto the back buffer through `letterbox` (design
  // space to screen); drawing goes to the back buffer again.
  virtual void EndRender(const platform::Matrix& letterbox) = 0;
  // The mouse in viewport coordinates, as last set from the screen.
  virtual platform::IntPoint MousePoint() const = 0;
};

class CursorRenderer {
 public:
  virtual ~CursorRenderer() = default;
  virtual void Render() = 0;
};
