#pragma once
// The item table: every inventory item the game declared at boot, by
// upper-cased name, with how picking it in the inventory panel uses it. One
// table, shared by every player's inventory, the cursor and the cheat dialog.
//
// An Inventory is one player's items: those in the backpack (in the order of
// their buttons in the panel "InvDialog"), the one held on the cursor and the
// Viewable one shown in its own stream "INVSTR_<item>". An item always moves
// between those places through the backpack. Only the current player's
// inventory is active: it alone answers "Engine_Inv", makes and destroys the
// buttons and talks to the cursor; an inactive one only keeps its records.
// Every operation checks the whole inventory before and after it runs; a
// broken inventory is a fatal error.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "platform/os/rect.h"
#include "qvui/actions/can_take_action.h"

class Stack;

namespace Lua {
class CursorInit;
class InventoryInit;
}  // namespace Lua

// How picking the item uses it; the first that fits: a viewable item, one
// with a table index, one with a pop-up scene, else it goes on the cursor.
enum class InventoryItemKind : int32_t { KeepInHand = 0, Viewable = 1, Index = 2, RunScene = 3 };

struct InventoryItemInfo {
  InventoryItemKind kind = InventoryItemKind::KeepInHand;
  std::string name;        // as declared
  std::string popUpScene;  // the scene of the item's own stream
  std::string tableIndex;  // the variable its button watches
  std::string pickupFlag;  // set whenever the item is added
  platform::IntRect srcRect;
};

// What an inventory asks of the rest of the engine. Empty members do nothing
// and answer false or "".
struct InventoryHost {
  // The engine UI manager: an action to a named object or receiver, a button
  // made in (or destroyed from) a panel, and "Engine_Inv" given to a receiver.
  std::function<bool(const UI::ActionContext& action)> takeAction;
  std::function<bool(const std::string& name, const std::string& kind, const std::string& panel, bool front)>
      createObject;
  std::function<bool(const std::string& panel, const std::string& name)> destroyObjectOnPanel;
  std::function<void(const std::string& name, UI::CanTakeAction* receiver)> setHandler;
  // The cursor: the held item's upper-cased name ("" for none), taking it off
  // and putting an item on it.
  std::function<std::string()> cursorItem;
  std::function<bool()> clearCursorItem;
  std::function<bool(const std::string& item)> setCursorItem;
  // The game's flags (pick-up flags).
  std::function<void(const std::string& name, bool value)> setFlag;
  // The scene stack in which the items' streams run; null: no stream begins.
  Stack* stack = nullptr;
};

class Inventory : public UI::CanTakeAction, public Writable, public Readable {
 public:
  static constexpr const char* kReceiverName = "Engine_Inv";
  static constexpr const char* kPanel = "InvDialog";
  static constexpr const char* kButtonKind = "InvButton";
  static constexpr const char* kStreamPrefix = "INVSTR_";

  // What the inventory keeps of an item once it has been used.
  struct Record {
    bool inBackpack = false;
    bool onCursor = false;
    std::string stream;  // "INVSTR_<item>" while the item is shown
  };

  // Inactive and empty. The host must outlive the inventory.
  explicit Inventory(const InventoryHost& host);
  ~Inventory() override = default;
  Inventory(const Inventory&) = delete;
  Inventory& operator=(const Inventory&) = delete;

  // Becomes "Engine_Inv" (replacing any earlier receiver) and active.
  void Activate();
  // A shown item's stream ends and the item, like one held on the cursor,
  // goes back to the backpack; then inactive. "Engine_Inv" stays registered
  // until the next player's inventory takes it.
  void DeactivatePlayer();
  bool IsActive() const { return active_; }

  // False, changing nothing, for an undeclared item. Adding puts the item in
  // the backpack (taking it off the cursor) and sets its pick-up flag; an
  // item being shown stays shown and comes back when its view ends. With
  // `select` the item is then used as picked.
  bool AddItemToInventory(const std::string& item, bool select);
  // The item leaves the backpack, the cursor and its stream.
  bool RemoveItemFromInventory(const std::string& item);
  // Uses the item as a pick in the panel does, by its kind.
  void SelectItem(const std::string& item);
  void RemoveAll();
  // In the backpack, on the cursor or shown.
  bool HasItem(const std::string& item) const;
  // The item's place among the held backpack entries, from 0; -1 when absent.
  int GetItemIndex(const std::string& item) const;
  int GetBackpackSize() const { return static_cast<int>(order_.size()); }
  // A stream of the stack ended: the shown item whose stream it was goes back
  // to the backpack.
  void OnEndStream(const std::string& stream);
  // Every button made again, in the backpack's order (after a UI reset).
  void Refresh();
  // Empty and inactive again, as made. The object stays the one registered
  // as "Engine_Inv" until the next Activate replaces it.
  void Clear();

  // Fatal (module `label`) when the records, the backpack, the shown stream
  // and the cursor disagree.
  void CheckConsistency(const std::string& label) const;

  // "Engine_Inv": show, hide, toggleHidden, setText (pick), setValue.
  bool TakeAction(const UI::ActionContext& context) override;

  // The inventory's part of its player's chunk. Read refuses nothing; short
  // data is the iterator's fatal error (or ShortData when it checks).
  bool Write(OutputBuffer& out) override;
  bool Read(MemIterator& in) override;
  // Reads the same data without keeping it (a save being checked).
  static void Skip(MemIterator& in);

  const std::string& ViewableStream() const { return viewableStream_; }
  const std::deque<std::string>& Backpack() const { return order_; }
  const std::map<std::string, Record>& Records() const { return records_; }

  // The item of an item stream ("INVSTR_Letter" -> "LETTER"); "" for any
  // other name.
  static std::string ItemOfStream(const std::string& stream);
  static std::string StreamOf(const InventoryItemInfo& item) { return kStreamPrefix + item.name; }

  // ---- the item table ----

  // Boot: the table and the addToFront switch from "InventoryInit",
  // replacing what was there.
  static void BuildItemInfo(const Lua::InventoryInit& init);
  // Boot, after "Cursors_SC": an item that goes on the cursor without a
  // cursor picture of its own is fatal.
  static void CheckAgainst(const Lua::CursorInit& init);

  // The item of that name in any case; null when none was declared.
  static const InventoryItemInfo* FindItem(const std::string& name);
  static const std::map<std::string, InventoryItemInfo>& Items();
  // New buttons and backpack entries go first (the default) or last.
  static bool AddToFront();

  // Debug texts of the cheat dialog's item details.
  static std::string DescribeItemKindLabels(const InventoryItemInfo& item);
  static std::string DescribeItemKind(const InventoryItemInfo& item);

 private:
  Record& RecordOf(const std::string& item) { return records_[item]; }
  void CreateButton(const InventoryItemInfo& item);
  void PutInBackpack(const std::string& item);
  void SendIndexAction(UI::Action::Type type, const InventoryItemInfo& item);
  std::string CursorItem() const;
  bool BeginItemStream(const InventoryItemInfo& item);
  bool StreamLive(const std::string& stream) const;

  const InventoryHost& host_;
  std::map<std::string, Record> records_;
  std::deque<std::string> order_;
  bool active_ = false;
  std::string viewableStream_;
  // Refresh puts buttons back in their old order.
  bool refreshing_ = false;
};
