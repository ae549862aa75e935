#pragma once
// The navigation hot spot: an area of the scene that takes a click. The area
// is a rectangle ("onScreen"), or the opaque pixels of a reference picture
// ("ref"), or the pixels of one exact colour of it ("refColor"); with
// "onScreen" and "source" the rectangle on screen is mapped onto that part
// of the picture. Points are tested through the inverse of the object's
// world transform. While the mouse is over it the hot spot shows its cursor;
// when it fires it sets its flags, asks for a scene change on its own stream
// or a named one, and is done ("OnDone"). A hot spot with no area at all
// fires on its first step.
//
//   AR:NavLogic{ onScreen = Rect:New(300, 200, 420, 560), cursor = Cursor.forward,
//                scene = "s1", flags = { DOOR_OPEN_FL = true } }
//   AR:NavLogic{ ref = "s0map", refColor = Color:New(255, 0, 0, 255), scene = "s2",
//                mouseMode = "OnDownAndUp", rightClick = false, stream = "MainStream", frame = 0 }

#include <cstdint>
#include <map>
#include <string>

#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "qvui/handlers/cursor_index.h"
#include "scene/ar.h"

class RefFile;

namespace Scene {
class ScriptedContext;
}

class NavLogicAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.NavLogic";

  // Hit mode bits.
  static constexpr uint32_t kHitRect = 1;    // the point lies in onScreen
  static constexpr uint32_t kHitOpaque = 2;  // the picture's pixel is not transparent
  static constexpr uint32_t kHitColor = 4;   // the picture's pixel is refColor
  static constexpr uint32_t kHitMapped = 8;  // onScreen is mapped onto source

  enum class MouseMode { OnClick, OnDownAndUp };

  explicit NavLogicAR(Scene::ScriptedContext& context);
  // Gives the picture back to the cache.
  ~NavLogicAR() override;

  // Fires: the flags, the scene change, done.
  void Trigger();

  uint32_t HitMode() const { return hitMode_; }
  bool MouseOver() const { return mouseOver_; }
  bool IsDown() const { return down_; }
  const RefFile* Picture() const { return ref_; }

 protected:
  void EngOnMouseMove(const platform::IntPoint& point, bool inViewport) override;
  bool EngChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) override;
  bool EngOnLeftClick(const platform::IntPoint& point, bool inViewport) override;
  bool EngOnRightClick(const platform::IntPoint& point, bool inViewport) override;
  void EngOnLeftDown(const platform::IntPoint& point, bool inViewport) override;
  void EngOnLeftUp(const platform::IntPoint& point, bool inViewport) override;
  void EngOnRightDown(const platform::IntPoint& point, bool inViewport) override;
  void EngOnRightUp(const platform::IntPoint& point, bool inViewport) override;
  void EngRun() override;
  void EngOnTransform() override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State* L) override;

 private:
  // The hit mode for the area as it is now; the next mouse move is evaluated afresh.
  void AreaChanged();
  void UpdateInverse();
  // The picture test at the untransformed point; false when the point lies
  // outside a mapped onScreen, which ends the mouse move.
  bool HitsPicture(int32_t x, int32_t y, bool& hit) const;
  // The hot spot's button went down / up.
  void Press();
  void Release();
  void SetPicture(const std::string& name);
  void ReadFlags(lua_State* L);
  // With "DebugOutput": a warning, with the script line, when the area lies
  // wholly where no mouse point of its stream can be.
  void ReportIfOutOfReach(lua_State* L) const;
  void CallHook(const char* name);

  Scene::ScriptedContext& context_;
  std::map<std::string, bool> flags_;
  platform::IntRect onScreen_;
  platform::Matrix inverse_;
  // A singular transform has no inverse: nothing is hit then.
  bool invertible_ = true;
  Lua::CursorIndex cursor_;
  std::string scene_;
  // The scene and line that made the hot spot or last gave it its scene.
  std::string madeBy_;
  int32_t frame_ = 0;
  std::string stream_;
  RefFile* ref_ = nullptr;
  uint32_t refColor_ = 0;
  bool hasRefColor_ = false;
  platform::IntRect source_;
  uint32_t hitMode_ = 0;
  MouseMode mouseMode_ = MouseMode::OnClick;
  bool mouseOver_ = false;
  bool rightClick_ = false;
  bool down_ = false;
};
