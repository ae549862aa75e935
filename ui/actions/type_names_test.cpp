// The action and event vocabularies: script names pushed, keys loaded.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvui/actions/action.h"
#include "qvui/actions/event.h"
#include "qvui/testing/lua_state.h"

namespace {

struct Named {
  int32_t number;
  const char* scriptName;
  std::vector<const char*> keys;
};

const std::vector<Named> kActionTypes = {
    {0, "none", {"NONE"}},
    {1, "show", {"SHOW"}},
    {2, "hide", {"HIDE"}},
    {3, "toggleHidden", {"TOGGLEHIDDEN"}},
    {5, "expand", {"EXPAND"}},
    {6, "collapse", {"COLLAPSE"}},
    {7, "toggleCollapsed", {"TOGGLECOLLAPSED"}},
    {8, "enable", {"ENABLE"}},
    {9, "disable", {"DISABLE"}},
    {10, "toggleDisabled", {"TOGGLEDISABLED"}},
    {11, "addText", {"ADDTEXT"}},
    {12, "setText", {"SETTEXT"}},
    {13, "setValue", {"SETVALUE"}},
    {15, "setImage", {"SETIMAGE"}},
    {16, "beginFlash", {"BEGINFLASH"}},
    {17, "endFlash", {"ENDFLASH"}},
    {30, "getValue", {"GETVALUE"}},
    {31, "getText", {"GETTEXT"}},
    {40, "showItem", {"SHOWITEM"}},
    {41, "hideItem", {"HIDEITEM"}},
    {42, "cycleFocus", {"CYCLEFOCUS"}},
    {50, "setLocation", {"SETLOCATION"}},
};

// 100 and 101 have script names but no keys.
const std::vector<Named> kEventTypes = {
    {-1, "default", {"DEFAULT"}},
    {0, "dialogLayoutChanged", {"DIALOGLAYOUTCHANGED"}},
    {1, "buttonClicked", {"BUTTONCLICKED"}},
    {2, "comboboxSelectionChanged", {"COMBOBOXSELECTIONCHANGED"}},
    {3, "radioButtonChanged", {"RADIOBUTTONCHANGED"}},
    {4, "checkboxChecked", {"CHECKBOXCHECKED"}},
    {5, "checkboxUnchecked", {"CHECKBOXUNCHECKED"}},
    {6, "sliderValueChanged", {"SLIDERVALUECHANGED"}},
    {7, "sliderReleased", {"SLIDERRELEASED"}},
    {8, "editboxString", {"EDITBOXSTRING"}},
    {9, "editboxChange", {"EDITBOXCHANGE"}},
    {10, "listboxItemDblClick", {"LISTBOXITEMDBLCLICK"}},
    {11, "listboxSelection", {"LISTBOXSELECTION"}},
    {12, "mouseEnter", {"MOUSEENTER"}},
    {13, "mouseLeave", {"MOUSELEAVE"}},
    {14, "mouseSetHot", {"MOUSESETHOT"}},
    {15, "scrollBarValueChanged", {"SCROLLBARVALUECHANGED"}},
    {16, "show", {"SHOWOBJECT", "SHOW"}},
    {17, "hide", {"HIDEOBJECT", "HIDE"}},
    {18, "load", {"LOADOBJECT", "LOAD"}},
    {19, "enable", {"ENABLEOBJECT", "ENABLE"}},
    {20, "disable", {"DISABLEOBJECT", "DISABLE"}},
    {30, "setLocation", {"SETLOCATION"}},
    {99, "listboxSelectionEnd", {"LISTBOXSELECTIONEND"}},
    {100, "engineCommand", {}},
    {101, "loadGame", {}},
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "sHoWoBjEcT": neither the key nor the script name as written.
std::string Alternating(std::string s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (i % 2 == 0 && s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
  return s;
}

// The name Push leaves on the stack, or nullopt for nil; Push must leave
// exactly one value.
template <class Type>
std::optional<std::string> Pushed(void (*push)(lua_State*, const Type&), int32_t number) {
  UI::testing::LuaState lua;
  push(lua.L, static_cast<Type>(number));
  EXPECT_EQ(lua_gettop(lua.L), 1) << number;
  if (lua_type(lua.L, -1) == LUA_TNIL) return std::nullopt;
  EXPECT_EQ(lua_type(lua.L, -1), LUA_TSTRING) << number;
  return std::string(lua_tostring(lua.L, -1));
}

// Load, with the output left at a sentinel when it fails.
template <class Type>
std::optional<int32_t> Loaded(bool (*load)(const char*, Type&), const char* name) {
  constexpr int32_t kSentinel = 12345;
  Type out = static_cast<Type>(kSentinel);
  if (!load(name, out)) {
    EXPECT_EQ(out, kSentinel) << "a failed Load changed its output for " << (name ? name : "null");
    return std::nullopt;
  }
  return static_cast<int32_t>(out);
}

template <class Type>
void ExpectNamesBothWays(const std::vector<Named>& table, void (*push)(lua_State*, const Type&),
                         bool (*load)(const char*, Type&)) {
  std::map<int32_t, const char*> byNumber;
  for (const Named& row : table) {
    byNumber[row.number] = row.scriptName;
    for (const char* key : row.keys) {
      EXPECT_EQ(Loaded(load, key), row.number) << key;
      EXPECT_EQ(Loaded(load, Lower(key).c_str()), row.number) << key;
      EXPECT_EQ(Loaded(load, Alternating(key).c_str()), row.number) << key;
    }
    // A script can hand back the name it was given.
    if (!row.keys.empty()) {
      EXPECT_EQ(Loaded(load, row.scriptName), row.number) << row.scriptName;
    }
  }
  // Every number in and around the tables: named ones push their name,
  // unused ones push nil.
  for (int32_t number = -3; number <= 130; ++number) {
    auto it = byNumber.find(number);
    std::optional<std::string> expected;
    if (it != byNumber.end()) expected = it->second;
    EXPECT_EQ(Pushed(push, number), expected) << number;
  }
  EXPECT_EQ(Pushed(push, INT32_MAX), std::nullopt);
  EXPECT_EQ(Pushed(push, INT32_MIN), std::nullopt);
}

TEST(ActionTypeNames, EveryNameBothWays) {
  ExpectNamesBothWays<UI::Action::Type>(kActionTypes, &UI::Action::Push, &UI::Action::Load);
}

TEST(EventTypeNames, EveryNameBothWays) {
  ExpectNamesBothWays<UI::Event::Type>(kEventTypes, &UI::Event::Push, &UI::Event::Load);
}

TEST(ActionTypeNames, UnknownNamesFailAndLeaveTheOutput) {
  const char* unknown[] = {
      "TOGGLE",          // the first six letters of TOGGLEHIDDEN
      "TOGGLEHIDDENX",   // a key with more after it
      " SHOW",           // no trimming
      "SHOW ",
      "",
      "4",               // numbers are not names
      "14",
      "SHOWOBJECT",      // an event key, not an action key
      "sh\xD6w",         // a code-page byte is not a letter to fold
      nullptr,
  };
  for (const char* name : unknown)
    EXPECT_EQ(Loaded(&UI::Action::Load, name), std::nullopt) << (name ? name : "null");
}

TEST(EventTypeNames, UnknownAndReservedNamesFail) {
  const char* unknown[] = {
      "engineCommand", "ENGINECOMMAND", "loadGame", "LOADGAME",  // only the engine sends these
      "100", "SHOWOBJ", "SETLOCATIONS", "TOGGLEHIDDEN", "", nullptr,
  };
  for (const char* name : unknown)
    EXPECT_EQ(Loaded(&UI::Event::Load, name), std::nullopt) << (name ? name : "null");
}

TEST(TypeNames, SameWordDiffersBetweenTheVocabularies) {
  UI::Action::Type action{};
  UI::Event::Type event{};
  ASSERT_TRUE(UI::Action::Load("setLocation", action));
  ASSERT_TRUE(UI::Event::Load("SetLocation", event));
  EXPECT_EQ(action, UI::Action::SetLocation);
  EXPECT_EQ(static_cast<int32_t>(action), 50);
  EXPECT_EQ(event, UI::Event::SetLocation);
  EXPECT_EQ(static_cast<int32_t>(event), 30);
}

}  // namespace
