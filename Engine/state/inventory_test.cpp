// The item table as far as the cursor uses it: "InventoryInit" in the boot
// script, the kinds the table derives, the global "Inventory" with its item
// values, and the boot check that every item held in hand has a cursor.
#include "state/inventory.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <functional>
#include <string>

#include "fatal_trap.h"
#include "inventory_fixture.h"
#include "qvui/actions/rect_packing.h"
#include "lua_script.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "state/cursor_init.h"
#include "state/engine_flags.h"
#include "state/inventory_init.h"
#include "state/inventory_script.h"

namespace {

// Declares items from Lua code and checks the table built from them. Each call of Declare starts
// over with a new boot object, so a test can declare several times without names clashing between
// the calls.
class InventoryItems : public ::testing::Test {
 protected:
  // The one flag that pick-up flags can name here. The first test writes it in lower case and is
  // accepted, so the check against the flags ignores case.
  InventoryItems() { flags.Load({"LAMP_LIT_FL"}); }

  // Runs `code` in the next "Inventory_SC" state, with a new boot object;
  // then the table is built from it.
  std::string Declare(const std::string& code) {
    init = std::make_unique<Lua::InventoryInit>("Inventory_SC", flags);
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Inventory_SC"));
    const std::string error = RunLua(state.L, code);
    // Built even when the code failed, from whatever passed before the error. When a second Create
    // repeats Rope, for example, the Rope of the first call is still in the table. Tests must look
    // at the returned error first.
    Inventory::BuildItemInfo(*init);
    return error;
  }

  FatalTrap trap;
  Lua::RectHelper rectHelper;
  Lua::PointHelper pointHelper;
  // The script global. The plain Inventory in these tests is the engine class with the same name
  // in the outer namespace.
  Lua::Inventory inventoryObject;
  EngineFlags flags{nullptr};
  // Declared after the flags because the boot object keeps a reference to them; members are
  // destroyed in reverse order, so it goes first.
  std::unique_ptr<Lua::InventoryInit> init;
};

// One item for each way the kind is chosen: Letter is viewable, Coins has a table index, Map has
// just a scene, and Lantern and Rope have none of these and stay in the hand.
TEST_F(InventoryItems, DeclarationsGiveTheTableAndTheKinds) {
  ASSERT_EQ(
      Declare("InventoryInit:Create{ ovl = 'Items', "
              "  Lantern = { srcRect = Rect:New(0, 0, 8, 8), isViewable = false, pickupFlag = 'lamp_lit_fl' },"
              "  Letter = { srcRect = Rect:New(8, 0, 16, 8), isViewable = true, popUpScene = 'letter' },"
              "  Coins = { srcRect = Rect:New(0, 8, 8, 16), isViewable = false, tableIndex = 'COINS_VT',"
              "            popUpScene = 'purse' },"
              "  Map = { srcRect = Rect:New(8, 8, 16, 16), isViewable = false, popUpScene = 'map' },"
              "  note = 'not an item',"
              "}"
              "InventoryInit:Create{ ovl = 'More', Rope = { srcRect = Rect:New(1, 2, 3, 4), isViewable = false } }"
              "InventoryInit.addToFront = false"),
      "");
  struct Case {
    const char* key;
    InventoryItemKind kind;
    const char* name;
    const char* ovl;
  } cases[] = {
      {"LANTERN", InventoryItemKind::KeepInHand, "Lantern", "Items"},
      {"LETTER", InventoryItemKind::Viewable, "Letter", "Items"},
      {"COINS", InventoryItemKind::Index, "Coins", "Items"},  // a table index comes before a scene
      {"MAP", InventoryItemKind::RunScene, "Map", "Items"},
      {"ROPE", InventoryItemKind::KeepInHand, "Rope", "More"},
  };
  // Five items, although the first call's table has six entries: Create passes over values that
  // are not tables, which covers the note as well as the 'ovl' string itself.
  ASSERT_EQ(Inventory::Items().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const InventoryItemInfo* item = Inventory::FindItem(c.key);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, c.kind);
    // The table is searched by the upper-cased key, but the item keeps its declared spelling, and
    // the boot object's map is keyed by that spelling. With the key "LANTERN" the at() below would
    // throw.
    EXPECT_EQ(item->name, c.name);
    EXPECT_EQ(init->Details().at(c.name).ovl, c.ovl);
  }
  // Compares pointers: both spellings must reach the same entry, not two equal copies.
  EXPECT_EQ(Inventory::FindItem("lantern"), Inventory::FindItem("LANTERN"));
  EXPECT_EQ(Inventory::FindItem("lantern")->pickupFlag, "lamp_lit_fl");
  EXPECT_EQ(Inventory::FindItem("coins")->tableIndex, "COINS_VT");
  EXPECT_EQ(Inventory::FindItem("rope")->srcRect, (platform::IntRect{1, 2, 3, 4}));
  EXPECT_EQ(Inventory::FindItem("letter")->popUpScene, "letter");
  EXPECT_FALSE(Inventory::AddToFront());

  // An empty script leaves the new boot object at its defaults, no items and addToFront true, so
  // neither the items nor the false set above may survive.
  ASSERT_EQ(Declare(""), "");
  EXPECT_TRUE(Inventory::Items().empty()) << "a new boot replaces the table";
  EXPECT_TRUE(Inventory::AddToFront());
}

// The rectangle from -2000000000 to 2000000000 has edges that fit a 32-bit integer, but its width
// of 4000000000 does not, so checking the edges alone would let it through.
TEST_F(InventoryItems, RefusesBadDeclarations) {
  const std::string rect = "srcRect = Rect:New(0, 0, 1, 1)";
  // Pairs of a script and a part of its error. Only a part is compared because luaL_error puts the
  // script position in front. For Rope and ROPE in one table the part leaves out the name, since
  // the order in which the table is walked decides which of them is met second.
  const std::string cases[][2] = {
      {"InventoryInit:Create{ Rope = { " + rect + ", isViewable = false } }",
       "InventoryInit:Create fed with table that has no 'ovl' field"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect + " } }",
       "Inventory item Rope does not set required 'isViewable' field"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { isViewable = false } }", "QV.Rect expected"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { srcRect = Rect:New(-2000000000, 0, 2000000000, 8), "
       "isViewable = false } }",
       "Inventory item Rope srcRect (-2000000000,0,2000000000,8): edges, width and height must lie between"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect + ", isViewable = false, pickupFlag = 'GONE_FL' } }",
       "Inventory item Rope has flag GONE_FL which does not exist"},
      {"InventoryInit:Create{ ovl = 'I', [1] = { " + rect + ", isViewable = false } }", "string expected, got number"},
      // Names that differ only in case would be one item.
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect + ", isViewable = false }, ROPE = { " + rect +
           ", isViewable = false } }",
       "specified twice"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect +
           ", isViewable = false } } "
           "InventoryInit:Create{ ovl = 'I', Rope = { " +
           rect + ", isViewable = false } }",
       "Inventory item Rope specified twice"},
      {"InventoryInit.addToFront = 1", "boolean expected, got number"},
      {"InventoryInit.colour = 1", "does not have field 'colour'"},
      {"InventoryInit:Create(5)", "table expected, got number"},
  };
  for (const auto& [code, fragment] : cases) {
    // A new boot object for each case, so the Rope of one case is no duplicate in the next.
    const std::string error = Declare(code);
    EXPECT_NE(error.find(fragment), std::string::npos) << code << "\n  gave: " << error;
  }
}

// The state that declared the items is closed when Declare returns. The table lives on the C++
// side, so a scene's state can still name them.
TEST_F(InventoryItems, ScriptsNameItemsThroughTheGlobal) {
  ASSERT_EQ(
      Declare("InventoryInit:Create{ ovl = 'I', Lantern = { srcRect = Rect:New(0, 0, 1, 1), isViewable = false } }"),
      "");
  ScopedLuaState scene(Lua::State::CreateAndInit(false, "Scene_SC"));
  // Lua's getmetatable returns the "__metatable" field when a metatable has one, which is how a
  // script gets a name here and not the table itself.
  EXPECT_EQ(EvalLua(scene.L, "getmetatable(Inventory.lantern)"), "QV.InventoryItem");
  EXPECT_EQ(EvalLua(scene.L, "Inventory.lantern.name"), "LANTERN");
  EXPECT_EQ(EvalLua(scene.L, "Inventory.LanTern.name"), "LANTERN");
  // The first two are refused by the global, the last by the item value. A number is refused as a
  // key although Lua's own luaL_checkstring would convert it.
  struct Case {
    const char* code;
    const char* fragment;
  } errors[] = {
      {"local x = Inventory.Ghost", "There is no inventory item Ghost"},
      {"local x = Inventory[1]", "string expected, got number"},
      {"local x = Inventory.lantern.size", "does not have field 'size'"},
  };
  for (const Case& c : errors) {
    const std::string error = RunLua(scene.L, c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
}

// The lantern is kept in hand when picked, so it needs a cursor; the letter is viewable and is
// shown in a scene, so the check passes without one for it.
TEST_F(InventoryItems, AnItemHeldInHandNeedsACursor) {
  ASSERT_EQ(Declare("InventoryInit:Create{ ovl = 'I', "
                    "  Lantern = { srcRect = Rect:New(0, 0, 1, 1), isViewable = false },"
                    "  Letter = { srcRect = Rect:New(0, 0, 1, 1), isViewable = true } }"),
            "");
  // The key is an item value looked up through the global, so this code can only run once Declare
  // has built the table.
  const std::string lanternCursor =
      "CursorInit:CreateInv{ ovl = 'H', [Inventory.LANTERN] = { regSrc = Rect:New(0, 0, 1, 1), "
      "hotSrc = Rect:New(0, 0, 1, 1), regActivePt = Point:New(0, 0), hotActivePt = Point:New(0, 0) } }";
  // The cursor object is made anew in each round, so the round without a cursor cannot affect the
  // one with it.
  for (const bool withCursor : {false, true}) {
    SCOPED_TRACE(withCursor);
    Lua::CursorInit cursors("Cursors_SC");
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Cursors_SC"));
    ASSERT_EQ(RunLua(state.L, withCursor ? lanternCursor : ""), "");
    if (withCursor)
      Inventory::CheckAgainst(cursors);  // the viewable letter needs none
    else
      EXPECT_FATAL(Inventory::CheckAgainst(cursors), "Inventory::CheckAgainst",
                   "Inventory item Lantern attaches to the cursor but has no associated cursor index");
  }
}

}  // namespace

namespace {

// Little-endian saved data, written out field by field.
struct SavedBytes {
  // Grows with each call. The calls return the object itself, so a save can be written as one
  // chain that ends in .bytes.
  std::string bytes;
  SavedBytes& Int(int32_t value) {
    // Lowest byte first: 1000 is 0x3E8 and gives E8 03 00 00. The cast to unsigned comes before
    // the shift so that a negative value is shifted as plain bits.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return *this;
  }
  SavedBytes& Byte(char value) {
    bytes += value;
    return *this;
  }
  // The length as four bytes, then the characters with no terminator: "MAP" takes seven bytes, and
  // an empty string is four zero bytes.
  SavedBytes& Str(const std::string& text) {
    Int(static_cast<int32_t>(text.size()));
    bytes += text;
    return *this;
  }
};

// The length is passed along because the saved data contains zero bytes, at which a plain C string
// would end.
std::string BufferBytes(const OutputBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
}

// The backpack, the cursor and the shown item of one player's inventory.
class InventoryBackpack : public InventoryFixture {
 protected:
  // Streams that end are reported to this inventory, as long as a test does not point the hook at
  // another one. The last call drops the panel messages of the activation, so tests see only their
  // own.
  InventoryBackpack() {
    inventory.Activate();
    onStreamEnded = [this](const std::string& stream) { inventory.OnEndStream(stream); };
    TakeUI();
  }
  // The scenes loaded on the stack since the last call.
  std::vector<std::string> Loads() {
    // Take empties the log, so lines of other kinds are dropped too. Calling this, or Take alone,
    // sets the starting point for the next check.
    std::vector<std::string> loads;
    for (const std::string& line : factory->Take())
      if (line.starts_with("load ")) loads.push_back(line);
    return loads;
  }
  std::string ImageLine(const char* item, platform::IntRect rect) const {
    return Format("15 %s Engine %g ''", item, UI::EncodeRect(rect));
  }
  // The action always carries "LETTER", while the item under test goes into the context. That the
  // rows below act on their own items shows that the receiver reads the context's text.
  UI::ActionContext ToInv(UI::Action::Type type, const std::string& text) const {
    return UI::ActionContext(UI::Action(UI::Event::ButtonClicked, type, Inventory::kReceiverName, "LETTER"), 1.0,
                             text);
  }

  Inventory inventory{host};
};

// An item kept in hand or shown gives up its button; one that runs a scene or an index keeps it.
// Streams are named after the declared spelling, so picking "letter" begins INVSTR_Letter.
TEST_F(InventoryBackpack, PickingUsesTheItemByItsKind) {
  struct Case {
    const char* item;
    const char* cursor;      // what the cursor holds afterwards
    int backpack;            // the item still has its button
    const char* stream;      // the item's stream, begun with its scene
    const char* scene;
    const char* viewable;    // the inventory's shown item's stream
  } cases[] = {
      {"Lantern", "LANTERN", 0, "", "", ""},
      {"letter", "", 0, "INVSTR_Letter", "letter", "INVSTR_Letter"},
      {"COINS", "", 1, "INVSTR_Coins", "purse", ""},
      {"Map", "", 1, "INVSTR_Map", "map", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    stack->Clear(false);
    // The next inventory does not have the item left on the cursor, and the consistency check
    // would stop on it.
    held.clear();
    Inventory picked{host};
    picked.Activate();
    factory->Take();
    // The second argument picks the item as soon as it is added; with false it only goes into the
    // backpack.
    ASSERT_TRUE(picked.AddItemToInventory(c.item, true));
    EXPECT_EQ(held, c.cursor);
    // True wherever the item is: in the backpack, in the hand or shown. The size below counts only
    // what has a button.
    EXPECT_TRUE(picked.HasItem(c.item));
    EXPECT_EQ(picked.GetBackpackSize(), c.backpack);
    EXPECT_EQ(picked.ViewableStream(), c.viewable);
    if (*c.stream) {
      EXPECT_TRUE(StreamLive(c.stream));
      EXPECT_EQ(Loads(), std::vector<std::string>{Format("load %s 0", c.scene)});
      EXPECT_EQ(stack->GetStreamLocalZ(c.stream), 10.0) << "an item's stream captures the input";
    } else {
      EXPECT_TRUE(Loads().empty());
    }
    picked.CheckConsistency("after");
  }
}

TEST_F(InventoryBackpack, ButtonsAndWatchesFollowTheBackpack) {
  ASSERT_TRUE(inventory.AddItemToInventory("Coins", false));
  ASSERT_TRUE(inventory.AddItemToInventory("Lantern", true));
  EXPECT_TRUE(flags.GetFlag("LAMP_FL")) << "adding sets the item's pick-up flag";
  // The button is made before the pick, so an item that goes straight into the hand is created and
  // destroyed again. The index item also gets a message that ties its button to its variable.
  EXPECT_EQ(TakeUI(), (std::vector<std::string>{
                          "create COINS InvButton InvDialog front", ImageLine("COINS", {0, 8, 8, 16}),
                          "12 Engine_Index Coins 0 'COINS_VT'",  // the button watches its variable
                          "create LANTERN InvButton InvDialog front", ImageLine("LANTERN", {0, 0, 8, 8}),
                          "destroy InvDialog LANTERN",  // picked: into the hand
                      }));
  // Removal has to reach the panel twice, for the button and for the watch on 'COINS_VT'.
  ASSERT_TRUE(inventory.RemoveItemFromInventory("coins"));
  EXPECT_EQ(TakeUI(), (std::vector<std::string>{"destroy InvDialog COINS", "9 Engine_Index Coins 0 'COINS_VT'"}));
  ASSERT_TRUE(inventory.AddItemToInventory("LANTERN", false));
  EXPECT_EQ(held, "") << "adding the held item takes it off the cursor";
  EXPECT_EQ(Backpack(inventory), std::vector<std::string>{"LANTERN"});
  // Lowered so that the check below shows adding sets the flag again even when the item is already
  // there and no button is made.
  flags.SetFlag("LAMP_FL", false);
  TakeUI();
  ASSERT_TRUE(inventory.AddItemToInventory("Lantern", false));
  EXPECT_TRUE(TakeUI().empty()) << "an item in the backpack gets no second button";
  EXPECT_TRUE(flags.GetFlag("LAMP_FL"));
  // A name that was never declared is answered with false, not with a fatal error, and must leave
  // the panel untouched.
  EXPECT_FALSE(inventory.AddItemToInventory("Ghost", false));
  EXPECT_FALSE(inventory.RemoveItemFromInventory("Ghost"));
  EXPECT_TRUE(TakeUI().empty());
}

// Uses the two kinds that keep their button while their scene runs, since those can be clicked
// again. The second click must not load the scene twice.
TEST_F(InventoryBackpack, AStreamStillRunningIsNotBegunAgain) {
  for (const char* item : {"Coins", "Map"}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(inventory.AddItemToInventory(item, false));
    factory->Take();
    inventory.SelectItem(item);
    inventory.SelectItem(item);
    EXPECT_EQ(Loads().size(), 1u);
    const std::string stream = std::string("INVSTR_") + item;
    stack->EndStream(stream);
    // The ended stream leaves the stack in the update. The first check emptied the load log, so
    // the single load counted afterwards is the new start.
    stack->Update();
    inventory.SelectItem(item);
    EXPECT_EQ(Loads().size(), 1u) << "an ended stream begins again";
    EXPECT_TRUE(inventory.HasItem(item));
  }
}

TEST_F(InventoryBackpack, AShownItemReturnsToTheBackpack) {
  ASSERT_TRUE(inventory.AddItemToInventory("Letter", false));
  ASSERT_TRUE(inventory.AddItemToInventory("Note", false));
  // New items go first, so the order was NOTE, LETTER. Showing the letter takes its button away
  // and leaves the note alone.
  inventory.SelectItem("Letter");
  EXPECT_EQ(Backpack(inventory), std::vector<std::string>{"NOTE"});
  inventory.SelectItem("Note");
  // The letter comes back before the note's stream begins.
  EXPECT_EQ(Backpack(inventory), std::vector<std::string>{"LETTER"});
  EXPECT_EQ(inventory.ViewableStream(), "INVSTR_Note");
  EXPECT_FALSE(StreamLive("INVSTR_Letter"));
  // The end reported here names the letter's stream while the note's is the shown one. Acting on
  // it without comparing the two would take the note off show.
  stack->Update();  // the letter's stream goes; its end changes nothing now
  EXPECT_EQ(Backpack(inventory), std::vector<std::string>{"LETTER"});
  EXPECT_TRUE(inventory.HasItem("note"));
  EXPECT_EQ(inventory.GetBackpackSize(), 1) << "a shown item is not counted";

  // The viewing scene ends its stream: the note is back, first.
  stack->EndStream("INVSTR_Note");
  stack->Update();
  EXPECT_EQ(Backpack(inventory), (std::vector<std::string>{"NOTE", "LETTER"}));
  EXPECT_EQ(inventory.ViewableStream(), "");
  inventory.CheckConsistency("after");
}

TEST_F(InventoryBackpack, AddingTheShownItemKeepsItShownUntilItsViewEnds) {
  // Given by a script, by the panel's receiver, and given and picked: the
  // letter is being read each time, and comes back once, when its view ends.
  const std::function<void(Inventory&)> adds[] = {
      [](Inventory& shown) { ASSERT_TRUE(shown.AddItemToInventory("letter", false)); },
      [&](Inventory& shown) { EXPECT_TRUE(shown.TakeAction(ToInv(UI::Action::Show, "Letter"))); },
      [](Inventory& shown) { ASSERT_TRUE(shown.AddItemToInventory("LETTER", true)); },
  };
  int step = 0;
  for (const auto& add : adds) {
    SCOPED_TRACE(step++);
    // Every step uses the same stream name, so the last step's streams must go before a new
    // inventory shows the letter.
    stack->Clear(false);
    Inventory shown{host};
    shown.Activate();
    // The end of a view is how a shown item gets back, so the hook must lead to the inventory
    // under test and not to the fixture's.
    onStreamEnded = [&](const std::string& stream) { shown.OnEndStream(stream); };
    ASSERT_TRUE(shown.AddItemToInventory("Letter", true));
    ASSERT_EQ(shown.ViewableStream(), "INVSTR_Letter");
    add(shown);
    EXPECT_TRUE(shown.Backpack().empty());
    EXPECT_EQ(shown.ViewableStream(), "INVSTR_Letter");
    EXPECT_TRUE(StreamLive("INVSTR_Letter"));
    EXPECT_TRUE(shown.HasItem("letter"));
    shown.CheckConsistency("after the add");

    // Saved and loaded while shown, the letter is still there.
    OutputBuffer out("Journal/Tasklist");
    ASSERT_TRUE(shown.Write(out));
    // Shares the host with the inventory that was saved, so the letter's stream is still running
    // and the loaded inventory can take it up. Without that stream the consistency check would be
    // fatal.
    Inventory loaded{host};
    MemIterator in(out, "Journal/Tasklist");
    ASSERT_TRUE(loaded.Read(in));
    loaded.Activate();
    loaded.CheckConsistency("after the load");
    EXPECT_TRUE(loaded.HasItem("letter"));
    EXPECT_EQ(loaded.ViewableStream(), "INVSTR_Letter");

    // From here the loaded inventory owns the view, so the end has to be reported to it.
    onStreamEnded = [&](const std::string& stream) { loaded.OnEndStream(stream); };
    stack->EndStream("INVSTR_Letter");
    stack->Update();
    EXPECT_EQ(Backpack(loaded), std::vector<std::string>{"LETTER"});
    EXPECT_EQ(loaded.ViewableStream(), "");
    loaded.CheckConsistency("after the view");
    // The hook holds a reference to a local inventory that is gone after this step, so it goes
    // back to the fixture's before then.
    onStreamEnded = [this](const std::string& stream) { inventory.OnEndStream(stream); };
  }
}

TEST_F(InventoryBackpack, AnOldStreamOfTheSameNameEndingLeavesTheShownItem) {
  // The other player showed the letter; its stream ends as that player goes.
  Inventory other{host};
  other.Activate();
  ASSERT_TRUE(other.AddItemToInventory("Letter", true));
  // Ends the letter's stream, but the stream stays on the stack until the next update. By then
  // this inventory has begun its own under the same name.
  other.DeactivatePlayer();
  inventory.Activate();
  ASSERT_TRUE(inventory.AddItemToInventory("Letter", true));
  ASSERT_EQ(inventory.ViewableStream(), "INVSTR_Letter");
  // The end is reported with the very name this inventory shows, so comparing names is not enough:
  // a stream of that name is still live, and the letter must stay shown.
  stack->Update();  // the other player's letter stream goes
  EXPECT_EQ(inventory.ViewableStream(), "INVSTR_Letter");
  EXPECT_TRUE(inventory.Backpack().empty());
  EXPECT_TRUE(StreamLive("INVSTR_Letter"));
}

// The rows are steps on one inventory, not separate cases: each starts from the backpack and
// cursor the row before it left, so they cannot be reordered or dropped singly. The result tells
// whether the receiver knows the action type, not whether anything changed: SetText with Ghost is
// taken and does nothing, while Enable is not taken.
TEST_F(InventoryBackpack, TheReceiverAddsRemovesAndPicks) {
  struct Case {
    UI::Action::Type type;
    const char* text;
    bool taken;
    std::vector<std::string> backpack;
    const char* cursor;
  } cases[] = {
      {UI::Action::Show, "note", true, {"NOTE"}, ""},
      {UI::Action::ToggleHidden, "Map", true, {"MAP", "NOTE"}, ""},
      {UI::Action::ToggleHidden, "MAP", true, {"NOTE"}, ""},
      {UI::Action::Show, "Lantern", true, {"LANTERN", "NOTE"}, ""},
      {UI::Action::SetText, "Lantern", true, {"NOTE"}, "LANTERN"},  // a click on its button picks it
      // While it is held a click on any button puts it back, picking nothing.
      {UI::Action::SetText, "Note", true, {"LANTERN", "NOTE"}, ""},
      {UI::Action::SetText, "Lantern", true, {"NOTE"}, "LANTERN"},
      {UI::Action::SetValue, "", true, {"LANTERN", "NOTE"}, ""},
      {UI::Action::SetValue, "", true, {"LANTERN", "NOTE"}, ""},  // nothing held: nothing happens
      {UI::Action::Hide, "lantern", true, {"NOTE"}, ""},
      {UI::Action::SetText, "Ghost", true, {"NOTE"}, ""},  // no such button: nothing is picked
      {UI::Action::Enable, "Note", false, {"NOTE"}, ""},
  };
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("step %d: %d %s", step++, int(c.type), c.text));
    EXPECT_EQ(inventory.TakeAction(ToInv(c.type, c.text)), c.taken);
    EXPECT_EQ(Backpack(inventory), c.backpack);
    EXPECT_EQ(held, c.cursor);
  }
  // The click on the note came while the lantern was held, and such a click only puts the held
  // item back.
  EXPECT_FALSE(StreamLive("INVSTR_Note")) << "the note was never picked";
}

TEST_F(InventoryBackpack, RefreshMakesTheButtonsAgainInTheirOrder) {
  // Each item goes in front of the earlier ones, giving LANTERN, LETTER, NOTE, COINS, MAP. Showing
  // the letter and taking the lantern in hand leaves the last three.
  for (const char* item : {"Map", "Coins", "Note", "Letter", "Lantern"}) ASSERT_TRUE(inventory.AddItemToInventory(item, false));
  inventory.SelectItem("Letter");
  inventory.SelectItem("Lantern");
  ASSERT_EQ(Backpack(inventory), (std::vector<std::string>{"NOTE", "COINS", "MAP"}));
  TakeUI();
  inventory.Refresh();
  std::vector<std::string> created;
  for (const std::string& line : TakeUI())
    if (line.starts_with("create ")) created.push_back(line);
  // Made first to last and each put at the back, the buttons come out in list order. Putting them
  // in front would reverse the panel, even though new items go there.
  EXPECT_EQ(created, (std::vector<std::string>{"create NOTE InvButton InvDialog back",
                                               "create COINS InvButton InvDialog back",
                                               "create MAP InvButton InvDialog back"}));
  EXPECT_EQ(Backpack(inventory), (std::vector<std::string>{"NOTE", "COINS", "MAP"}));
  EXPECT_EQ(held, "LANTERN") << "the held item stays in hand";
  EXPECT_EQ(inventory.ViewableStream(), "INVSTR_Letter") << "the shown item stays shown";
  ASSERT_TRUE(inventory.AddItemToInventory("Lantern", false));
  EXPECT_EQ(Backpack(inventory).front(), "LANTERN") << "new items still go first";
}

TEST_F(InventoryBackpack, ASaveWithAnItemInHandReadsBackIntoTheBackpack) {
  // Covers the three places an item can be when saved: Map and Coins in the backpack, the lantern
  // in the hand, the letter shown.
  for (const char* item : {"Map", "Coins"}) ASSERT_TRUE(inventory.AddItemToInventory(item, false));
  ASSERT_TRUE(inventory.AddItemToInventory("Lantern", true));
  ASSERT_TRUE(inventory.AddItemToInventory("Letter", true));
  OutputBuffer out("Journal/Tasklist");
  ASSERT_TRUE(inventory.Write(out));
  // Held and shown items first, the last of them in name order first.
  const std::string golden = SavedBytes()
                                 .Int(4)
                                 .Str("INVSTR_Letter")
                                 .Str("LETTER").Byte(0).Byte(0).Str("INVSTR_Letter")
                                 .Str("LANTERN").Byte(1).Byte(0).Str("")
                                 .Str("COINS").Byte(1).Byte(0).Str("")
                                 .Str("MAP").Byte(1).Byte(0).Str("")
                                 .bytes;
  EXPECT_EQ(BufferBytes(out), golden);

  // A load takes the item off the cursor before the inventories are read.
  held.clear();
  Inventory loaded{host};
  MemIterator in(out, "Journal/Tasklist");
  ASSERT_TRUE(loaded.Read(in));
  // Exactly its own bytes are read; one too many or too few would shift whatever is read next from
  // the same data.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(Backpack(loaded), (std::vector<std::string>{"LANTERN", "COINS", "MAP"}));
  EXPECT_EQ(loaded.ViewableStream(), "INVSTR_Letter");
  EXPECT_TRUE(loaded.HasItem("letter"));
  // Counts from 0 in the backpack: LANTERN 0, COINS 1, MAP 2. The shown letter is owned but has no
  // place there, hence -1 below.
  EXPECT_EQ(loaded.GetItemIndex("map"), 2);
  EXPECT_EQ(loaded.GetItemIndex("letter"), -1);
  loaded.Activate();
  loaded.CheckConsistency("after the load");
  onStreamEnded = [&](const std::string& stream) { loaded.OnEndStream(stream); };
  stack->EndStream("INVSTR_Letter");
  stack->Update();
  EXPECT_EQ(Backpack(loaded).front(), "LETTER");
}

TEST_F(InventoryBackpack, DamagedSavesAreRefusedWhenChecked) {
  // Stops just before the item's stream. Used as it is, the data is too short; with the note's
  // stream added, it is complete but contradicts the shown stream.
  const std::string letterShown = SavedBytes().Int(1).Str("INVSTR_Letter").Str("LETTER").Byte(0).Byte(0).bytes;
  // "MAP" and "map" count as one item, so the second is a duplicate. The large count promises 1000
  // items with no data behind it, and is refused as a wrong size.
  struct Case {
    const char* what;
    std::string bytes;
    const char* fragment;
  } cases[] = {
      {"undeclared", SavedBytes().Int(1).Str("").Str("GHOST").Byte(1).Byte(0).Str("").bytes, "has no item GHOST"},
      {"twice", SavedBytes().Int(2).Str("").Str("MAP").Byte(1).Byte(0).Str("").Str("map").Byte(1).Byte(0).Str("").bytes,
       "lists item map twice"},
      {"another stream", letterShown + SavedBytes().Str("INVSTR_Note").bytes, "cannot be in"},
      {"shown and held", SavedBytes().Int(1).Str("INVSTR_Letter").Str("LETTER").Byte(1).Byte(0).Str("INVSTR_Letter").bytes,
       "cannot be in"},
      {"short", letterShown, "Incorrect AR size"},
      {"count too large", SavedBytes().Int(1000).Str("").bytes, "Incorrect AR size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemIterator in(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "Journal/Tasklist");
    // With checking on, damage is reported as a ShortData exception, which the loop catches to
    // look at its text.
    in.SetChecking(true);
    try {
      // Static, so a save can be walked and checked without an inventory to load it into. The line
      // after it is reached only if nothing was thrown.
      Inventory::Skip(in);
      ADD_FAILURE() << "accepted";
    } catch (const MemIterator::ShortData& error) {
      EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
    }
  }
}

TEST_F(InventoryBackpack, AnInconsistencyIsFatal) {
  // The cursor holds an item this inventory never had.
  held = "MAP";
  // The check runs at the top of the call, before the coins are added, and its message names the
  // place.
  EXPECT_FATAL(inventory.AddItemToInventory("Coins", false), "Inventory::AddItemToInventory top",
               "Inventory errors:\r\nCursor system has item MAP on the cursor but that inventory item doesn't "
               "exist\r\n");
  // Otherwise the next check would report the cursor as well as the missing stream.
  held.clear();
  // A saved shown item whose stream did not come back with the scenes.
  const std::string saved =
      SavedBytes().Int(1).Str("INVSTR_Letter").Str("LETTER").Byte(0).Byte(0).Str("INVSTR_Letter").bytes;
  MemIterator in(saved.data(), static_cast<uint32_t>(saved.size()), "Journal/Tasklist");
  // Reading does not stop on the missing stream; the next call that changes the inventory finds
  // it.
  inventory.Read(in);
  EXPECT_FATAL(inventory.RemoveItemFromInventory("Map"), "Inventory::RemoveItemFromInventory top",
               "Item LETTER thinks it's running as stream INVSTR_Letter but that stream does not exist\r\n");
}

// The other inventory is never activated. Adding the lantern to the active one would take it off
// the cursor, as an earlier test shows, but here the held lantern belongs to someone else.
TEST_F(InventoryBackpack, AnInactiveInventoryLeavesThePanelAndTheCursorAlone) {
  Inventory other{host};
  // The current player holds its lantern.
  ASSERT_TRUE(inventory.AddItemToInventory("Lantern", true));
  TakeUI();
  for (const char* item : {"Lantern", "Letter", "Map"}) ASSERT_TRUE(other.AddItemToInventory(item, false));
  ASSERT_TRUE(other.RemoveItemFromInventory("letter"));
  EXPECT_TRUE(TakeUI().empty());
  EXPECT_EQ(held, "LANTERN");
  // Adding gave MAP, LETTER, LANTERN, and the letter was then removed: the list is kept up
  // although no button is made.
  EXPECT_EQ(Backpack(other), (std::vector<std::string>{"MAP", "LANTERN"}));
  EXPECT_TRUE(flags.GetFlag("LAMP_FL"));
}

TEST_F(InventoryBackpack, AnItemTheCursorRefusesStaysInTheBackpack) {
  refuseCursor = true;
  // Still true: the item was added, only the pick failed. It must not drop out of the backpack
  // before the cursor has accepted it.
  ASSERT_TRUE(inventory.AddItemToInventory("Lantern", true));
  EXPECT_EQ(Backpack(inventory), std::vector<std::string>{"LANTERN"});
  EXPECT_TRUE(inventory.HasItem("Lantern"));
}

// One item can be shown while another is held, and both must be back before the player changes,
// since the cursor and the streams are shared between players.
TEST_F(InventoryBackpack, DeactivatingPutsTheHeldAndTheShownItemBack) {
  ASSERT_TRUE(inventory.AddItemToInventory("Letter", true));
  ASSERT_TRUE(inventory.AddItemToInventory("Lantern", true));
  inventory.DeactivatePlayer();
  EXPECT_FALSE(inventory.IsActive());
  EXPECT_EQ(held, "");
  // No update has run yet, so a stream counts as not live once it is told to end, even before it
  // leaves the stack.
  EXPECT_FALSE(StreamLive("INVSTR_Letter"));
  EXPECT_EQ(Backpack(inventory), (std::vector<std::string>{"LANTERN", "LETTER"}));
  EXPECT_EQ(inventory.ViewableStream(), "");
}

}  // namespace
