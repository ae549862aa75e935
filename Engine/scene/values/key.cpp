/*
 * Translates between virtual-key codes and what scripts see. One table of upper-case names serves
 * both directions: Key.<name> looks up the code, and a set built from the same table decides
 * whether a code is pushed as a key value or as a character. Because each push creates a new
 * userdata, equality is defined by the stored code rather than by identity.
 */
#include "scene/values/key.h"

#include <set>

#include "platform/os/text.h"
#include "platform/window/virtual_keys.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace {

std::map<std::string, uint32_t> MakeNames() {
  namespace vk = platform::vk;
  // Two names may share a code, as ESC and ESCAPE do, and the key values they give compare equal.
  std::map<std::string, uint32_t> names = {
      {"SPACE", vk::kSpace},   {"ESC", vk::kEscape},   {"ESCAPE", vk::kEscape}, {"END", vk::kEnd},
      {"RETURN", vk::kReturn}, {"HOME", vk::kHome},    {"TAB", vk::kTab},       {"PGUP", vk::kPrior},
      {"CONTROL", vk::kControl}, {"CTRL", vk::kControl}, {"PGDOWN", vk::kNext}, {"SHIFT", vk::kShift},
      {"LEFT", vk::kLeft},     {"BACKSPACE", vk::kBack}, {"UP", vk::kUp},       {"INSERT", vk::kInsert},
      {"RIGHT", vk::kRight},   {"DELETE", vk::kDelete}, {"DOWN", vk::kDown},
  };
  // Relies on the numpad codes being consecutive, so NUMPAD5 is kNumpad0 + 5.
  for (uint32_t digit = 0; digit <= 9; ++digit) names["NUMPAD" + std::to_string(digit)] = vk::kNumpad0 + digit;
  return names;
}

const std::set<uint32_t>& NamedCodes() {
  // Built once on first use from the name table, so a name added there is recognised here too;
  // aliases collapse into one code.
  static const std::set<uint32_t> codes = [] {
    std::set<uint32_t> all;
    for (const auto& [name, code] : Key::Names()) all.insert(code);
    return all;
  }();
  return codes;
}

// Declared ahead because pushing a value needs the metatable, whose equality function is defined
// in between.
void PushKeyMetatable(lua_State* L);

int PushKeyValue(lua_State* L, uint32_t code) {
  void* storage = lua_newuserdata(L, sizeof(uint32_t));
  *static_cast<uint32_t*>(storage) = code;
  PushKeyMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

int EqualKeys(lua_State* L) {
  CatchExcept(L, [&] {
    const uint32_t a = *static_cast<const uint32_t*>(CheckUdata(L, 1, Key::kMetatable));
    const uint32_t b = *static_cast<const uint32_t*>(CheckUdata(L, 2, Key::kMetatable));
    // Without this, Key.ESC == Key.ESC would be false, as each lookup makes a separate userdata.
    PushBool(L, a == b);
  });
  return 1;
}

void PushKeyMetatable(lua_State* L) {
  if (NewMetatable(L, Key::kMetatable)) SetFunctionField(L, &EqualKeys, "__eq");
}

// Key.<name>: a known name in any case gives its key value; an unknown one
// the strict lookup error, with the name as written.
int HelperIndex(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    CheckApiObject<KeyHelper>(L, 1, KeyHelper::kMetatable);
    // The key is upper-cased to match the table's spelling; a key that is not a string raises an
    // error before the search.
    const auto found = Key::Names().find(platform::ToUpperAscii(CheckString(L, 2)));
    if (found != Key::Names().end()) PushKeyValue(L, found->second);
    else results = StrictIndex(L);
  });
  return results;
}

}  // namespace

const std::map<std::string, uint32_t>& Key::Names() {
  // Created on first use and then kept, so the reference returned stays valid for callers.
  static const std::map<std::string, uint32_t> names = MakeNames();
  return names;
}

bool Key::IsNamed(uint32_t code) { return NamedCodes().count(code) != 0; }

int Key::Push(lua_State* L, uint32_t code) {
  if (IsNamed(code)) return PushKeyValue(L, code);
  // Only the low byte survives: 0x141 becomes 0x41, the letter A.
  const char character = static_cast<char>(code & 0xFF);
  // The explicit length makes code 0 a string of one zero byte instead of an empty one.
  lua_pushlstring(L, &character, 1);
  return 1;
}

KeyHelper::KeyHelper() : GlobalAPI("Key") {}

void KeyHelper::PushMetatable(lua_State* L) {
  if (NewMetatable(L, kMetatable)) SetFunctionField(L, &HelperIndex, "__index");
}

}  // namespace Lua
