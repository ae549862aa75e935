#pragma once
// The boot object "InventoryInit" with which "Inventory_SC" declares the
// game's items, one sheet of button pictures per call:
//   InventoryInit:Create{ ovl = "Items",
//     Lantern = { srcRect = Rect:New(0, 0, 64, 64), isViewable = false },
//     Letter = { srcRect = Rect:New(64, 0, 128, 64), isViewable = true, popUpScene = "letter" },
//   }
//   InventoryInit.addToFront = false  -- new buttons go last
// Item names keep the case they are declared with.

#include <map>
#include <string>

#include "platform/os/rect.h"
#include "script/boot_object.h"

class EngineFlags;

// One declared item.
struct InventoryDetails {
  std::string ovl;  // the sheet of the button picture
  bool isViewable = false;
  std::string popUpScene;
  std::string tableIndex;
  std::string pickupFlag;
  platform::IntRect srcRect;  // the button picture in the sheet
};

namespace Lua {

class InventoryInit : public BootObject {
 public:
  // `flags`: the declared flags, against which pick-up flags are checked.
  InventoryInit(const std::string& stateKey, const EngineFlags& flags);

  // By the name as declared.
  const std::map<std::string, InventoryDetails>& Details() const { return details_; }
  bool AddToFront() const { return addToFront_; }

 private:
  void Create(lua_State* L);
  void NewIndex(lua_State* L);

  const EngineFlags& flags_;
  std::map<std::string, InventoryDetails> details_;
  bool addToFront_ = true;
};

}  // namespace Lua
