#pragma once
// The viewport's script objects.
//   Viewport.size (Rect of the viewport's own pixels), Viewport.location (its
//   rectangle on the screen), Viewport.transform (Matrix: design to screen).
//   ViewportInit:Create{ location = Rect, windowRes = Rect,
//                        leftNodeHotspot = Rect, rightNodeHotspot = Rect,
//                        uturnNodeHotspot = Rect }   (the boot script)

#include <string>

#include "platform/os/rect.h"
#include "qvui/lua/lua_api.h"

class Viewport;

namespace Lua {

class Viewport : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Viewport";

  explicit Viewport(::Viewport& viewport);
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);

  ::Viewport& viewport_;
};

class ViewportInit : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.ViewportInit";

  explicit ViewportInit(const std::string& stateKey);
  void PushMetatable(lua_State* L) override;

  const platform::IntRect& Location() const { return location_; }
  const platform::IntRect& WindowRes() const { return windowRes_; }
  const platform::IntRect& LeftNodeHotspot() const { return leftNodeHotspot_; }
  const platform::IntRect& RightNodeHotspot() const { return rightNodeHotspot_; }
  const platform::IntRect& UturnNodeHotspot() const { return uturnNodeHotspot_; }

 private:
  static int Create(lua_State* L);

  platform::IntRect location_;
  platform::IntRect windowRes_;
  platform::IntRect leftNodeHotspot_;
  platform::IntRect rightNodeHotspot_;
  platform::IntRect uturnNodeHotspot_;
};

}  // namespace Lua
