#pragma once
// What every Summary of a game shares: the node rectangles from the boot's
// "ViewportInit" and the facade picture with the count of its users. Its
// owner lends it to the scenes through their context host.

#include <cstdint>
#include <memory>

#include "platform/os/rect.h"

class Surface;

struct SummaryShared {
  SummaryShared();
  ~SummaryShared();
  SummaryShared(const SummaryShared&) = delete;
  SummaryShared& operator=(const SummaryShared&) = delete;

  // The node rectangles, in viewport pixels.
  platform::IntRect left, right, uturn;
  // The viewport's picture a facade Summary took, null when none; it goes
  // with its last user.
  std::unique_ptr<Surface> facade;
  int32_t facadeUsers = 0;
};
