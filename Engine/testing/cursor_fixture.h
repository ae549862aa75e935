#pragma once
// The cursor with everything it works with: a scene stack over fake scene
// contexts, a viewport twice the design size on the screen (screen (1000,
// 500) is viewport (500, 250)), the mouse state on a fake pointer, the input
// state, and the renderer and archive of RenderFixture. Boot() runs item and
// cursor boot scripts as the engine does and fills the cursor.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/engine_clock.h"
#include "fake_input_host.h"
#include "fake_scene_context.h"
#include "input/input_state.h"
#include "input/mouse_state.h"
#include "lua_script.h"
#include "platform/os/clock.h"
#include "platform/window/mouse_device.h"
#include "platform/window/virtual_keys.h"
#include "render/viewport.h"
#include "render_fixture.h"
#include "scene/stack.h"
#include "scene/values/built_in_cursors.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "state/cursor.h"
#include "state/cursor_init.h"
#include "state/engine_flags.h"
#include "state/inventory.h"
#include "state/inventory_init.h"
#include "state/inventory_script.h"

// The desktop's pointer: buttons a test holds down, and where it was moved.
class FakeMouse : public platform::MouseDevice {
 public:
  std::set<uint32_t> down;
  platform::IntPoint movedTo{-1, -1};

  bool ButtonsSwapped() const override { return false; }
  bool IsButtonDown(uint32_t key) const override { return down.contains(key); }
  void MoveCursor(int32_t x, int32_t y) override { movedTo = {x, y}; }
};

class CursorFixture : public RenderFixture {
 protected:
  // A sheet of scene cursors whose pictures all differ in size, so that the
  // cursor rectangle tells which one is shown; TALK overrides held items.
  static constexpr const char* kSceneCursors = R"(
    CursorInit:Create{ ovl = "Sheet",
      default = "glass", rightNode = "right", leftNode = "left", uturnNode = "turn",
      glass = { regSrc = Rect:New(0, 0, 10, 10), regActivePt = Point:New(5, 5),
                hotSrc = Rect:New(0, 10, 12, 22), hotActivePt = Point:New(1, 1) },
      menu = { regSrc = Rect:New(10, 0, 24, 14), regActivePt = Point:New(0, 0),
               hotSrc = Rect:New(10, 14, 26, 30), hotActivePt = Point:New(0, 0) },
      talk = { regSrc = Rect:New(30, 0, 48, 18), regActivePt = Point:New(9, 9),
               hotSrc = Rect:New(30, 18, 50, 38), hotActivePt = Point:New(9, 9), overrideInv = true },
      right = { regSrc = Rect:New(0, 0, 2, 2), regActivePt = Point:New(0, 0),
                hotSrc = Rect:New(0, 0, 2, 2), hotActivePt = Point:New(0, 0) },
      left = { regSrc = Rect:New(0, 0, 2, 2), regActivePt = Point:New(0, 0),
               hotSrc = Rect:New(0, 0, 2, 2), hotActivePt = Point:New(0, 0) },
      turn = { regSrc = Rect:New(0, 0, 2, 2), regActivePt = Point:New(0, 0),
               hotSrc = Rect:New(0, 0, 2, 2), hotActivePt = Point:New(0, 0) },
    }
  )";
  static constexpr const char* kItems = R"(
    InventoryInit:Create{ ovl = "Items",
      Lantern = { srcRect = Rect:New(0, 0, 8, 8), isViewable = false },
    }
  )";
  static constexpr const char* kItemCursors = R"(
    CursorInit:CreateInv{ ovl = "Held",
      [Inventory.lantern] = { regSrc = Rect:New(0, 0, 20, 20), regActivePt = Point:New(2, 3),
                              hotSrc = Rect:New(20, 0, 44, 20), hotActivePt = Point:New(4, 4) },
    }
  )";

  CursorFixture() {
    platform::SetMonotonicSourceForTesting(&Now);
    StartEngineTimer();
    viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
    viewport.SetScreenRect({0, 0, 1600, 1200});
    mouse.SetDevice(&pointer);
    stack->SetViewport(&viewport);
    stack->SetCursorRenderer(&cursor);
  }
  ~CursorFixture() override {
    DefaultCursor = savedBuiltIns[0];
    RightNodeCursor = savedBuiltIns[1];
    LeftNodeCursor = savedBuiltIns[2];
    UturnNodeCursor = savedBuiltIns[3];
    platform::SetMonotonicSourceForTesting(nullptr);
  }

  // Runs "Inventory_SC" and "Cursors_SC" with their boot objects, then the
  // boot fills; a script error fails the test.
  void Boot(const std::string& cursors = std::string(kSceneCursors) + kItemCursors, const std::string& items = kItems) {
    BootItems(items);
    Lua::CursorInit init("Cursors_SC");
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Cursors_SC"));
    ASSERT_EQ(RunLua(state.L, cursors), "");
    cursor.Load(init);
  }

  void BootItems(const std::string& items = kItems) {
    Lua::InventoryInit init("Inventory_SC", flags);
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Inventory_SC"));
    ASSERT_EQ(RunLua(state.L, items), "");
    Inventory::BuildItemInfo(init);
  }

  // A frame's input with the mouse at `screen`.
  void FrameAt(platform::IntPoint screen) {
    mouse.OnMove(screen);
    cursor.Update();
  }

  static uint32_t Now() { return 1000; }

  const Lua::CursorIndex savedBuiltIns[4] = {DefaultCursor, RightNodeCursor, LeftNodeCursor, UturnNodeCursor};
  Lua::RectHelper rectHelper;
  Lua::PointHelper pointHelper;
  Lua::Inventory inventoryObject;
  EngineFlags flags{nullptr};
  FakeContextFactory* factory = nullptr;
  std::unique_ptr<Stack> stack = [this] {
    auto made = std::make_unique<FakeContextFactory>();
    factory = made.get();
    return std::make_unique<Stack>(std::move(made), nullptr);
  }();
  Viewport viewport{renderer};
  FakeMouse pointer;
  MouseState mouse;
  FakeInputHost inputHost;
  InputState input{inputHost, *stack};
  // What the cursor told the inventory panel: "InvDialog Engine_Cursor 15 'LANTERN'".
  std::vector<std::string> panelActions;
  CCursor cursor{*stack, viewport, mouse, input, archive, [this](const UI::ActionContext& action) {
                   panelActions.push_back(Format("%s %s %d '%s'", action.GetVictim(), action.GetSender(),
                                                 int(action.GetType()), action.GetText().c_str()));
                 }};
};
