#pragma once
// What the scene stack's fixed roots draw with. The stack draws its handlers
// back to front: the viewport root switches drawing into the viewport's
// target (render/viewport_target.h), the scenes draw into it, the UI root
// composes it onto the back buffer, the UI draws over it, and the cursor is
// drawn last.

#include "render/viewport_target.h"

class CursorRenderer {
 public:
  virtual ~CursorRenderer() = default;
  virtual void Render() = 0;
};
