#include "state/inventory.h"

#include "base/errors.h"
#include "base/names.h"
#include "state/cursor_init.h"
#include "state/inventory_init.h"

namespace {

struct ItemTable {
  std::map<std::string, InventoryItemInfo> items;
  bool addToFront = true;
};

ItemTable& Table() {
  static ItemTable table;
  return table;
}

InventoryItemKind KindOf(const InventoryDetails& details) {
  if (details.isViewable) return InventoryItemKind::Viewable;
  if (!details.tableIndex.empty()) return InventoryItemKind::Index;
  if (!details.popUpScene.empty()) return InventoryItemKind::RunScene;
  return InventoryItemKind::KeepInHand;
}

}  // namespace

void Inventory::BuildItemInfo(const Lua::InventoryInit& init) {
  ItemTable& table = Table();
  table.items.clear();
  table.addToFront = init.AddToFront();
  for (const auto& [name, details] : init.Details())
    table.items[MakeUpperCopy(name)] = {KindOf(details),    name,           details.popUpScene, details.tableIndex,
                                        details.pickupFlag, details.srcRect};
}

void Inventory::CheckAgainst(const Lua::CursorInit& init) {
  for (const auto& [key, item] : Items())
    if (item.kind == InventoryItemKind::KeepInHand && !init.InventoryCursors().contains(key))
      FatalError(
          "Inventory::CheckAgainst",
          Format("Inventory item %s attaches to the cursor but has no associated cursor index", item.name.c_str()));
}

const InventoryItemInfo* Inventory::FindItem(const std::string& name) {
  auto found = Table().items.find(MakeUpperCopy(name));
  return found == Table().items.end() ? nullptr : &found->second;
}

const std::map<std::string, InventoryItemInfo>& Inventory::Items() { return Table().items; }

bool Inventory::AddToFront() { return Table().addToFront; }
