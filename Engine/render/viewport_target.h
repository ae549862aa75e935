#pragma once
// What the scene stack's viewport root draws with: the viewport root switches
// drawing into the viewport's target (or its rectangle of the back buffer),
// the scenes draw into it, and the UI root composes it onto the back buffer.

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
