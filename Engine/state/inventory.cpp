/*
 * Holds the table of declared items and moves one player's items between the backpack, the cursor
 * and an item stream. Panel actions enter through TakeAction and end in AddItemToInventory,
 * RemoveItemFromInventory or SelectItem; a pick takes the item out of its old place before marking
 * the new one, and OnEndStream brings a viewed item back the same way. The records, order_,
 * viewableStream_ and the cursor all describe one placement, so a change to one must be matched in
 * the others before the next CheckConsistency. The table has to be built first, because names it
 * lacks are turned away.
 */
#include "state/inventory.h"

#include <algorithm>
#include <set>

#include "base/errors.h"
#include "base/names.h"
#include "qvui/actions/rect_packing.h"
#include "scene/stack.h"
#include "state/cursor_init.h"
#include "state/inventory_init.h"

namespace {

struct ItemTable {
  std::map<std::string, InventoryItemInfo> items;
  bool addToFront = true;
};

// A function-local static is made on first use, so the table does not depend on the initialization
// order of other globals.
ItemTable& Table() {
  static ItemTable table;
  return table;
}

// The order of the tests decides when several fields are set: an item with both a table index and
// a pop-up scene is Index, though SelectItem still runs its scene.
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
  // Two names that differ only in case share one key, and the one visited later replaces the
  // earlier. The initializer is positional, so it must follow the field order of
  // InventoryItemInfo.
  for (const auto& [name, details] : init.Details())
    table.items[MakeUpperCopy(name)] = {KindOf(details),    name,           details.popUpScene, details.tableIndex,
                                        details.pickupFlag, details.srcRect};
}

// Only KeepInHand items are tested, as no other kind gets to setCursorItem. The lookup uses the
// table's key, so the cursor map must be keyed by upper-cased names too.
void Inventory::CheckAgainst(const Lua::CursorInit& init) {
  for (const auto& [key, item] : Items())
    if (item.kind == InventoryItemKind::KeepInHand && !init.InventoryCursors().contains(key))
      FatalError(
          "Inventory::CheckAgainst",
          Format("Inventory item %s attaches to the cursor but has no associated cursor index", item.name.c_str()));
}

// The pointer refers into the table and is good until BuildItemInfo clears it.
const InventoryItemInfo* Inventory::FindItem(const std::string& name) {
  auto found = Table().items.find(MakeUpperCopy(name));
  return found == Table().items.end() ? nullptr : &found->second;
}

const std::map<std::string, InventoryItemInfo>& Inventory::Items() { return Table().items; }

bool Inventory::AddToFront() { return Table().addToFront; }

// Labels must have the same parts in the same order as the values from DescribeItemKind, so a new
// kind needs a case in both switches.
std::string Inventory::DescribeItemKindLabels(const InventoryItemInfo& item) {
  switch (item.kind) {
    case InventoryItemKind::Viewable:
    case InventoryItemKind::RunScene: return "Type:<n>Scene:";
    case InventoryItemKind::Index: return "Type:<n>Index:";
    default: return "Type:";
  }
}

std::string Inventory::DescribeItemKind(const InventoryItemInfo& item) {
  switch (item.kind) {
    case InventoryItemKind::Viewable: return "Viewable<n>" + item.popUpScene;
    case InventoryItemKind::RunScene: return "RunScene<n>" + item.popUpScene;
    // The variable the button watches, by name.
    case InventoryItemKind::Index: return "Index<n>" + item.tableIndex;
    default: return "KeepInHand";
  }
}

// ---- one player's inventory -------------------------------------------------------

namespace {

// The stream options of an item's own stream: manual, capturing input, saved.
StreamOptions ItemStreamOptions() {
  StreamOptions options;
  options.ends = StreamOptions::Manual;
  options.captureInput = true;
  options.restartParent = false;
  options.isUI = false;
  options.saved = true;
  return options;
}

const char* YesNo(bool value, const char* yes, const char* no) { return value ? yes : no; }

}  // namespace

Inventory::Inventory(const InventoryHost& host) : host_(host) {}

std::string Inventory::ItemOfStream(const std::string& stream) {
  const std::string prefix = kStreamPrefix;
  // The bare prefix also gives "": with its 7 characters, a stream name needs at least 8 to name
  // an item.
  if (stream.size() <= prefix.size() || stream.compare(0, prefix.size(), prefix) != 0) return {};
  return MakeUpperCopy(stream.substr(prefix.size()));
}

std::string Inventory::CursorItem() const { return host_.cursorItem ? host_.cursorItem() : std::string(); }

bool Inventory::StreamLive(const std::string& stream) const {
  return host_.stack && host_.stack->FindStream(stream) != nullptr;
}

// Makes no buttons. Items recorded while the inventory was inactive get theirs from Refresh, which
// needs active_ to be set by then.
void Inventory::Activate() {
  if (host_.setHandler) host_.setHandler(kReceiverName, this);
  active_ = true;
}

void Inventory::DeactivatePlayer() {
  CheckConsistency("Inventory::DeactivatePlayer top");
  if (!viewableStream_.empty()) {
    // A copy is needed, because removing the item clears viewableStream_ while the name is still
    // in use.
    const std::string stream = viewableStream_;
    if (host_.stack) host_.stack->EndStream(stream);
    // If ending the stream has already led to OnEndStream, viewableStream_ is empty by now and
    // this second call returns at once.
    OnEndStream(stream);
  }
  const std::string held = CursorItem();
  // This must happen while active_ is still true, as the inactive branch of AddItemToInventory
  // leaves the cursor itself alone. The contains test keeps an item this inventory has no record
  // of from being added to it.
  if (!held.empty() && records_.contains(held)) AddItemToInventory(held, false);
  active_ = false;
}

// Gathers all findings before failing, so one fatal error shows the whole disagreement. It also
// runs for inactive inventories, whose records must therefore not claim the cursor while it holds
// something else.
void Inventory::CheckConsistency(const std::string& label) const {
  std::string findings;
  for (const auto& [item, record] : records_)
    if (!FindItem(item))
      findings += Format("Item %s in 'inv' collection has no corresponding item in 'details' collection\r\n",
                         item.c_str());
  for (const std::string& item : order_)
    if (!FindItem(item))
      findings += Format("Item %s in 'invOrder' collection has no corresponding item in 'details' collection\r\n",
                         item.c_str());
  const std::string held = CursorItem();
  std::vector<std::string> onCursor;
  for (const auto& [item, record] : records_) {
    const bool asStream = !record.stream.empty();
    // At most one place may be set. None is legal: a record stays, with everything false, after
    // its item is removed.
    if (int(record.inBackpack) + int(record.onCursor) + int(asStream) > 1)
      findings += Format("Item %s is %s, %s and %s\r\n", item.c_str(),
                         YesNo(record.inBackpack, "in backpack", "not in backpack"),
                         YesNo(record.onCursor, "on cursor", "not on cursor"),
                         YesNo(asStream, "as stream", "not as stream"));
    if (asStream && record.stream != viewableStream_)
      findings += Format(
          "Item %s thinks it's running as stream %s but inventory system says current viewable stream is %s\r\n",
          item.c_str(), record.stream.c_str(), viewableStream_.c_str());
    if (record.onCursor && held != item)
      findings += Format("Item %s thinks it's on the cursor but the cursor system says item %s is on the cursor\r\n",
                         item.c_str(), held.c_str());
    // A stream the stack reports as ended still passes, since the record goes on naming it until
    // OnEndStream has run.
    if (asStream && !StreamLive(record.stream) && !(host_.stack && host_.stack->IsStreamEnded(record.stream)))
      findings += Format("Item %s thinks it's running as stream %s but that stream does not exist\r\n", item.c_str(),
                         record.stream.c_str());
    if (record.onCursor) onCursor.push_back(item);
  }
  if (onCursor.size() > 1) {
    findings += "Multiple items think they are on the cursor: ";
    for (size_t i = 0; i < onCursor.size(); ++i) findings += (i ? ", " : "") + onCursor[i];
    findings += "\r\n";
  }
  for (const auto& [item, record] : records_)
    if (record.inBackpack && std::find(order_.begin(), order_.end(), item) == order_.end())
      findings += Format("Item %s is marked as being in the backpack but it is not in the order collection\r\n",
                         item.c_str());
  for (const std::string& item : order_) {
    auto found = records_.find(item);
    if (found != records_.end() && !found->second.inBackpack)
      findings += Format("Item %s is in the order collection but it is not marked as being in the backpack\r\n",
                         item.c_str());
  }
  // Only the active inventory answers for the cursor; for an inactive one the held item may belong
  // to another player.
  if (active_ && !held.empty()) {
    auto found = records_.find(held);
    if (found == records_.end())
      findings += Format("Cursor system has item %s on the cursor but that inventory item doesn't exist\r\n",
                         held.c_str());
    else if (!found->second.onCursor)
      findings += Format("Cursor system has item %s on the cursor but the inventory item doesn't think it is\r\n",
                         held.c_str());
  }
  if (!findings.empty()) FatalError(label, "Inventory errors:\r\n" + findings);
}

// The test is on the index name, not on the kind, so a Viewable item that also has a table index
// sends these actions too.
void Inventory::SendIndexAction(UI::Action::Type type, const InventoryItemInfo& item) {
  if (item.tableIndex.empty() || !host_.takeAction) return;
  host_.takeAction(UI::ActionContext(UI::Action(UI::Event::EngineCommand, type, "Engine_Index", item.name.c_str()),
                                     0.0, item.tableIndex));
}

void Inventory::CreateButton(const InventoryItemInfo& item) {
  const std::string key = MakeUpperCopy(item.name);
  // The same condition as in PutInBackpack, so that the buttons in the panel and order_ keep one
  // order.
  const bool front = AddToFront() && !refreshing_;
  if (host_.createObject) host_.createObject(key, kButtonKind, kPanel, front);
  if (host_.takeAction)
    host_.takeAction(UI::ActionContext(UI::Action(UI::Event::EngineCommand, UI::Action::SetImage, key.c_str(), "Engine"),
                                       UI::EncodeRect(item.srcRect), std::string()));
  SendIndexAction(UI::Action::SetText, item);
}

// The item must not be in order_ yet, as it is added without a look. During a refresh entries go
// last even with AddToFront: re-adding KEY, LAMP at the front would turn them into LAMP, KEY.
void Inventory::PutInBackpack(const std::string& item) {
  RecordOf(item).inBackpack = true;
  if (AddToFront() && !refreshing_) order_.push_front(item);
  else order_.push_back(item);
}

bool Inventory::AddItemToInventory(const std::string& name, bool select) {
  const InventoryItemInfo* info = FindItem(name);
  if (!info) return false;
  const std::string item = MakeUpperCopy(name);
  CheckConsistency("Inventory::AddItemToInventory top");
  // Makes an empty record on first use. The reference survives later insertions, because std::map
  // does not move its elements.
  Record& record = RecordOf(item);
  // The flag is set even if the item is already held.
  if (!info->pickupFlag.empty() && host_.setFlag) host_.setFlag(info->pickupFlag, true);
  // An item shown in its stream is held already: the end of its view puts
  // it back in the backpack.
  const bool toBackpack = !record.inBackpack && record.stream.empty();
  if (active_) {
    if (CursorItem() == item) {
      if (host_.clearCursorItem) host_.clearCursorItem();
      record.onCursor = false;
    }
    if (toBackpack) {
      CreateButton(*info);
      PutInBackpack(item);
    }
    // Comes last, because SelectItem starts with a consistency check and so needs the item fully
    // placed. An inactive inventory ignores select.
    if (select) SelectItem(item);
  } else {
    record.onCursor = false;
    if (toBackpack) PutInBackpack(item);
  }
  CheckConsistency("Inventory::AddItemToInventory bottom");
  return true;
}

bool Inventory::RemoveItemFromInventory(const std::string& name) {
  const InventoryItemInfo* info = FindItem(name);
  if (!info) return false;
  // RemoveAll passes a reference to the very entry of order_ that is erased below, so after that
  // erase only this copy may be used.
  const std::string item = MakeUpperCopy(name);
  CheckConsistency("Inventory::RemoveItemFromInventory top");
  Record& record = RecordOf(item);
  if (active_) {
    if (record.inBackpack) {
      if (host_.destroyObjectOnPanel) host_.destroyObjectOnPanel(kPanel, item);
      record.inBackpack = false;
      SendIndexAction(UI::Action::Disable, *info);
    }
    if (CursorItem() == item) {
      if (host_.clearCursorItem) host_.clearCursorItem();
      record.onCursor = false;
    }
    if (!record.stream.empty()) {
      // Emptied first: the stream's end comes back here as OnEndStream.
      const std::string stream = record.stream;
      record.stream.clear();
      // With this empty, the returning OnEndStream does nothing; otherwise it would put the item
      // being removed back in the backpack.
      viewableStream_.clear();
      if (host_.stack) host_.stack->EndStream(stream);
    }
  } else {
    record.inBackpack = false;
    record.onCursor = false;
    // The viewable stream goes with the item that was shown in it.
    if (!record.stream.empty() && record.stream == viewableStream_) viewableStream_.clear();
    record.stream.clear();
  }
  auto entry = std::find(order_.begin(), order_.end(), item);
  if (entry != order_.end()) order_.erase(entry);
  CheckConsistency("Inventory::RemoveItemFromInventory bottom");
  return true;
}

bool Inventory::BeginItemStream(const InventoryItemInfo& item) {
  if (!host_.stack) return false;
  return host_.stack->BeginStream(StreamOf(item), "", item.popUpScene, 0, ItemStreamOptions());
}

void Inventory::SelectItem(const std::string& name) {
  const InventoryItemInfo* info = FindItem(name);
  if (!info) return;
  const std::string item = MakeUpperCopy(name);
  CheckConsistency("Inventory::SelectItem top");
  switch (info->kind) {
    case InventoryItemKind::Viewable: {
      // Only one item can be shown, so the earlier one goes back to the backpack first. Picking
      // the item already shown ends its stream and begins it again.
      if (!viewableStream_.empty()) {
        const std::string shown = ItemOfStream(viewableStream_);
        RemoveItemFromInventory(shown);
        AddItemToInventory(shown, false);
      }
      const std::string stream = StreamOf(*info);
      // The stream is begun before the item is moved, so when it cannot begin the item simply
      // stays in the backpack.
      if (BeginItemStream(*info)) {
        // Must come before the record gets its stream, or the removal would end the stream that
        // has just begun.
        RemoveItemFromInventory(item);
        viewableStream_ = stream;
        RecordOf(item).stream = stream;
      }
      CheckConsistency("Inventory::SelectItem viewable bottom");
      break;
    }
    case InventoryItemKind::Index:
    case InventoryItemKind::RunScene:
      // These kinds stay in the backpack while their scene runs, so no record changes, and a
      // second pick during the run does nothing.
      if (StreamLive(StreamOf(*info))) {
        CheckConsistency("Inventory::SelectItem runScene/index is running");
        break;
      }
      WriteDebugLog(Format("Inv starting stream %s", StreamOf(*info).c_str()));
      BeginItemStream(*info);
      CheckConsistency("Inventory::SelectItem runScene/index bottom");
      break;
    default:
      // The item leaves the backpack before the cursor takes it, since a record may not claim both
      // places.
      RemoveItemFromInventory(item);
      if (host_.setCursorItem && host_.setCursorItem(item)) {
        RecordOf(item).onCursor = true;
      } else {
        // An item the cursor cannot hold stays in the backpack, not nowhere.
        AddItemToInventory(item, false);
      }
      CheckConsistency("Inventory::SelectItem default bottom");
      break;
  }
}

// Empties the backpack only; an item on the cursor or in its stream is not in order_ and stays.
// The loop ends because each call erases the front entry, which relies on order_ holding declared,
// upper-cased names.
void Inventory::RemoveAll() {
  while (!order_.empty()) RemoveItemFromInventory(order_.front());
}

// Finding a record is not enough, since removed items keep an empty one.
bool Inventory::HasItem(const std::string& name) const {
  auto found = records_.find(MakeUpperCopy(name));
  if (found == records_.end()) return false;
  const Record& record = found->second;
  return record.inBackpack || record.onCursor || !record.stream.empty();
}

// An item on the cursor or being shown gives -1 here although HasItem is true for it.
int Inventory::GetItemIndex(const std::string& name) const {
  const std::string item = MakeUpperCopy(name);
  int index = 0;
  for (const std::string& entry : order_) {
    if (!HasItem(entry)) continue;
    if (MakeUpperCopy(entry) == item) return index;
    ++index;
  }
  return -1;
}

void Inventory::OnEndStream(const std::string& stream) {
  if (stream.empty() || stream != viewableStream_) return;
  // An ended stream of the same name as the live one that shows the item
  // (another player's, going now) is not the item's.
  if (StreamLive(stream)) return;
  const std::string item = ItemOfStream(stream);
  // Removing first clears the record's stream; with it still set, AddItemToInventory would take
  // the item as shown and not put it in the backpack.
  RemoveItemFromInventory(item);
  AddItemToInventory(item, false);
  CheckConsistency("Inventory::OnEndStream bottom");
}

void Inventory::Refresh() {
  // Copied because the removals below empty order_.
  const std::deque<std::string> order = order_;
  const std::string held = CursorItem();
  for (const auto& [key, info] : Items()) {
    // Removing the shown item would end its stream, and removing the held one, skipped below,
    // would take it off the cursor. Neither has a button to remake.
    if (info.kind == InventoryItemKind::Viewable && !viewableStream_.empty() && StreamOf(info) == viewableStream_)
      continue;
    if (key == held) continue;
    RemoveItemFromInventory(key);
  }
  refreshing_ = true;
  for (const std::string& item : order) AddItemToInventory(item, false);
  refreshing_ = false;
  CheckConsistency("Inventory::Refresh bottom");
}

// Only forgets: no stream is ended, no button destroyed and the cursor is not touched.
void Inventory::Clear() {
  records_.clear();
  order_.clear();
  viewableStream_.clear();
  active_ = false;
}

bool Inventory::TakeAction(const UI::ActionContext& context) {
  const std::string item = MakeUpperCopy(context.GetText());
  switch (context.GetType()) {
    case UI::Action::Show: AddItemToInventory(item, false); return true;
    case UI::Action::Hide: RemoveItemFromInventory(item); return true;
    case UI::Action::ToggleHidden:
      if (HasItem(item)) RemoveItemFromInventory(item);
      else AddItemToInventory(item, false);
      return true;
    case UI::Action::SetText:
    case UI::Action::SetValue: {
      // A click in the panel while an item is held puts that item back.
      const std::string held = CursorItem();
      // The click is used up by putting the held item back, so the item clicked on is not
      // selected. A setValue with nothing held changes nothing but still counts as handled.
      if (!held.empty() && records_.contains(held)) AddItemToInventory(held, false);
      else if (context.GetType() == UI::Action::SetText) SelectItem(item);
      return true;
    }
    default: return false;
  }
}

bool Inventory::Write(OutputBuffer& out) {
  CheckConsistency("Inventory::Write");
  std::deque<std::string> list = order_;
  // order_ lacks items on the cursor or in a stream, so they are put in front of the list. With
  // LETTER on the cursor and KEY, LAMP in the backpack, the save lists LETTER, KEY, LAMP, and a
  // load puts all three in the backpack in that order.
  for (const auto& [item, record] : records_)
    if (record.onCursor || !record.stream.empty()) list.push_front(item);
  // The count, the shown stream and then the entries must stay in the order ReadSavedInventory
  // takes them.
  out << static_cast<int32_t>(list.size()) << viewableStream_;
  for (const std::string& item : list) {
    const Record& record = records_.at(item);
    out << item << static_cast<char>(record.inBackpack || record.onCursor ? 1 : 0) << static_cast<char>(0)
        << record.stream;
  }
  return true;
}

namespace {

struct SavedEntry {
  std::string item;
  bool held = false;
  std::string stream;
};

// The saved list, checked as far as reading can: every item declared and
// listed once, a stream only for the shown item, which is not also held.
// Anything else is short data: the save is corrupt.
std::vector<SavedEntry> ReadSavedInventory(MemIterator& in, std::string& viewable) {
  // An entry is at least a name's length, two bytes and a stream's length.
  const int32_t count = ReadRecordCount(in, 4 + 2 + 4);
  in >> viewable;
  std::vector<SavedEntry> entries(static_cast<size_t>(count));
  std::set<std::string> seen;
  for (SavedEntry& entry : entries) {
    char held = 0, unused = 0;
    in >> entry.item >> held >> unused >> entry.stream;
    // Write puts 0 in the second byte, but a non-zero value there also counts as held.
    entry.held = held != 0 || unused != 0;
    std::string problem;
    if (!Inventory::FindItem(entry.item)) problem = "has no item " + entry.item;
    else if (!seen.insert(MakeUpperCopy(entry.item)).second) problem = "lists item " + entry.item + " twice";
    else if (!entry.stream.empty() && (entry.stream != viewable || entry.held))
      problem = "shows item " + entry.item + " in a stream it cannot be in";
    if (!problem.empty()) in.FailShort("Inventory::Read", "The saved inventory " + problem);
  }
  return entries;
}

}  // namespace

// Restores records and order only, leaving the inventory inactive and without buttons. No
// consistency check runs here: it would fail for a shown item whose stream the stack does not have
// yet.
bool Inventory::Read(MemIterator& in) {
  Clear();
  std::string viewable;
  const std::vector<SavedEntry> entries = ReadSavedInventory(in, viewable);
  viewableStream_ = viewable;
  for (const SavedEntry& entry : entries) {
    const std::string item = MakeUpperCopy(entry.item);
    Record& record = RecordOf(item);
    record.inBackpack = entry.held;
    record.onCursor = false;
    record.stream = entry.stream;
    // Appended whatever AddToFront says, because the saved list is already in its final order.
    if (entry.held) order_.push_back(item);
  }
  return true;
}

// Goes through the same checks as Read, so the item table must be built before a save is checked.
void Inventory::Skip(MemIterator& in) {
  std::string viewable;
  ReadSavedInventory(in, viewable);
}
