#pragma once
// "ViewportInit": the boot script places the viewport and its node hot spots.
//   ViewportInit:Create{ location = Rect, windowRes = Rect,
//                        leftNodeHotspot = Rect, rightNodeHotspot = Rect,
//                        uturnNodeHotspot = Rect }
// Every field must be a Rect; location and windowRes must have an area.

#include <string>

#include "platform/os/rect.h"
#include "script/boot_object.h"

namespace Lua {

class ViewportInit : public BootObject {
 public:
  explicit ViewportInit(const std::string& stateKey);

  const platform::IntRect& Location() const { return location_; }
  const platform::IntRect& WindowRes() const { return windowRes_; }
  const platform::IntRect& LeftNodeHotspot() const { return leftNodeHotspot_; }
  const platform::IntRect& RightNodeHotspot() const { return rightNodeHotspot_; }
  const platform::IntRect& UturnNodeHotspot() const { return uturnNodeHotspot_; }

 private:
  void Create(lua_State* L);

  platform::IntRect location_;
  platform::IntRect windowRes_;
  platform::IntRect leftNodeHotspot_;
  platform::IntRect rightNodeHotspot_;
  platform::IntRect uturnNodeHotspot_;
};

}  // namespace Lua
