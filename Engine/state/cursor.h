#pragma once
// The engine's own mouse cursor, and the one place where mouse input enters
// the handler tree. Once a frame Update turns what the mouse state latched
// into the scene stack's events (move, cursor query, clicks, button changes,
// wheel) and chooses the picture to show from three candidates: a cursor a
// UI handler asked for, the cursor of the inventory item held in hand, and
// the scene cursor. The scene stack's Z 200 root draws it, after everything
// else.
//
// Points are the window's client pixels, as the mouse state keeps them; the
// viewport maps them for the handlers below the UI. Cursor names are looked
// up upper-cased.

#include <functional>
#include <map>
#include <string>

#include "platform/os/point.h"
#include "platform/os/rect.h"
#include "qvui/actions/action_context.h"
#include "qvui/handlers/cursor_index.h"
#include "scene/stack_drawing.h"

class Cif;
class InputState;
class MouseState;
class Stack;
class Surface;
class Viewport;

namespace Lua {
class CursorInit;
}

// One cursor picture with its surface, which the first Update fetches.
struct CursorEntry {
  platform::IntRect regSrc;
  platform::IntPoint regActivePt;
  platform::IntRect hotSrc;
  platform::IntPoint hotActivePt;
  std::string image;
  Surface* surface = nullptr;
  bool overrideInv = false;
};

class CCursor final : public CursorRenderer {
 public:
  // Where the held item's picture is shown: the engine UI manager's
  // TakeAction. Empty: nothing is sent.
  using ActionTaker = std::function<void(const UI::ActionContext& action)>;

  static constexpr const char* kSenderName = "Engine_Cursor";
  static constexpr const char* kInventoryPanel = "InvDialog";
  // Where focus loss puts the mouse, outside every object.
  static constexpr platform::IntPoint kFarAway{-32768, -32768};

  CCursor(Stack& stack, Viewport& viewport, MouseState& mouse, InputState& input, Cif& archive,
          ActionTaker takeAction = {});
  ~CCursor() override;
  CCursor(const CCursor&) = delete;
  CCursor& operator=(const CCursor&) = delete;

  // Boot: the built-in cursors take the names "CursorInit" gives (each must
  // be a scene cursor: fatal otherwise), the scene cursor becomes the default
  // one, and both tables are filled, pictures not yet loaded.
  void Load(const Lua::CursorInit& init);

  // The frame's mouse input into the scene stack, and the frame's cursor.
  void Update();
  // Focus went: a button held down is released far outside every object and
  // the frame's input runs at once, so handlers see the release.
  void UpdateFromMouse();

  // The name must be a scene cursor; else a warning and false.
  bool SetCursor(const Lua::CursorIndex& index);
  // An empty name clears the UI cursor (false). Else the name must be a
  // scene or an inventory cursor; else a warning and false.
  bool SetUICursor(const Lua::CursorIndex& index);
  // Puts the item on the cursor (an empty name takes it off); the inventory
  // panel is told which item is in hand.
  bool SetItem(const Lua::CursorIndex& item);
  // Takes the item off the cursor; false when there was none.
  bool ClearItem();
  // A new game: no UI cursor, no item, the default scene cursor.
  void Reset();

  struct Shown {
    const CursorEntry* entry = nullptr;  // null when the name has no picture
    bool hot = false;
  };
  // The picture to show: the UI cursor's; else the scene cursor's when no
  // item is held or it overrides the item; else the item's, hot when the
  // item or the scene cursor is.
  Shown GetCurrentEntry() const;
  // Where the picture goes: its active point on the mouse point.
  void UpdateRect();
  // CursorRenderer: the picture at the cursor rectangle.
  void Render() override;
  // Gives back every picture (at exit); the next Update fetches them again.
  void ReleaseImages();

  // Moves the system pointer to a viewport point ("Cursor:MoveTo").
  void MoveTo(const platform::IntPoint& viewportPoint);
  // The mouse is over a panel: the rest of the frame's events report it
  // outside the viewport.
  void ClearInViewport() { inViewport_ = false; }

  bool IsSceneCursor(const std::string& name) const { return FindSceneEntry(name) != nullptr; }
  bool IsInventoryCursor(const std::string& name) const { return FindInventoryEntry(name) != nullptr; }

  const platform::IntPoint& MousePoint() const { return mousePoint_; }
  const platform::IntPoint& ViewportPoint() const { return viewportPoint_; }
  bool InViewport() const { return inViewport_; }
  const Lua::CursorIndex& SceneCursor() const { return sceneCursor_; }
  const Lua::CursorIndex& UICursor() const { return uiCursor_; }
  // The held item's cursor; its name is empty when no item is held.
  const Lua::CursorIndex& ItemCursor() const { return itemCursor_; }
  const platform::IntRect& CursorRect() const { return cursorRect_; }
  bool ImagesLoaded() const { return imagesLoaded_; }
  const std::map<std::string, CursorEntry>& SceneCursors() const { return sceneCursors_; }
  const std::map<std::string, CursorEntry>& InventoryCursors() const { return inventoryCursors_; }

 private:
  const CursorEntry* FindSceneEntry(const std::string& name) const;
  const CursorEntry* FindInventoryEntry(const std::string& name) const;
  void LoadImages();
  // Tells the inventory panel which item is in hand ("" for none).
  void ShowItemInPanel(const std::string& item);
  void ButtonTransitions();
  // The frame's input; with `quickClicks` a left press released within the
  // frame reaches the handlers as a press, the click and a release.
  void Deliver(bool quickClicks);

  Stack& stack_;
  Viewport& viewport_;
  MouseState& mouse_;
  InputState& input_;
  Cif& archive_;
  ActionTaker takeAction_;

  platform::IntPoint mousePoint_;
  platform::IntPoint viewportPoint_;
  bool inViewport_ = true;
  bool lastLeftHeld_ = false;
  bool lastRightHeld_ = false;
  bool imagesLoaded_ = false;
  std::map<std::string, CursorEntry> sceneCursors_;
  std::map<std::string, CursorEntry> inventoryCursors_;
  Lua::CursorIndex sceneCursor_;
  Lua::CursorIndex uiCursor_;
  Lua::CursorIndex itemCursor_;
  platform::IntRect cursorRect_;
};
