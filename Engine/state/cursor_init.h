#pragma once
// The boot object "CursorInit" with which "Cursors_SC" defines the cursor
// pictures, one sheet per call:
//   CursorInit:Create{ ovl = "Cursors",
//     default = "glass", rightNode = "right", leftNode = "left", uturnNode = "turn",
//     glass = { regSrc = Rect:New(0, 0, 32, 32), regActivePt = Point:New(16, 16),
//               hotSrc = Rect:New(0, 32, 32, 64), hotActivePt = Point:New(16, 16) },
//     ...
//   }
//   CursorInit:CreateInv{ ovl = "Cursors",
//     [Inventory.lantern] = { regSrc = ..., regActivePt = ..., hotSrc = ..., hotActivePt = ... },
//   }
// Scene cursors are kept by upper-cased name, inventory cursors by the item's
// name; definitions of several calls add up.

#include <map>
#include <string>

#include "platform/os/point.h"
#include "platform/os/rect.h"
#include "script/boot_object.h"

// One cursor picture: where it lies in its sheet, regular and hot, and the
// pixel of it that sits on the mouse.
struct CursorDefinition {
  std::string image;
  platform::IntRect regSrc;
  platform::IntRect hotSrc;
  platform::IntPoint regActivePt;
  platform::IntPoint hotActivePt;
  // Shown even while an item is on the cursor.
  bool overrideInv = false;
};

namespace Lua {

class CursorInit : public BootObject {
 public:
  explicit CursorInit(const std::string& stateKey);

  // The names of the built-in cursors, upper-cased; empty until Create.
  const std::string& DefaultName() const { return default_; }
  const std::string& RightNodeName() const { return rightNode_; }
  const std::string& LeftNodeName() const { return leftNode_; }
  const std::string& UturnNodeName() const { return uturnNode_; }
  const std::map<std::string, CursorDefinition>& SceneCursors() const { return scene_; }
  const std::map<std::string, CursorDefinition>& InventoryCursors() const { return inventory_; }

 private:
  void Create(lua_State* L);
  void CreateInv(lua_State* L);

  std::string default_, rightNode_, leftNode_, uturnNode_;
  std::map<std::string, CursorDefinition> scene_;
  std::map<std::string, CursorDefinition> inventory_;
};

}  // namespace Lua
