/*
 * Stores the numbered fonts and the font file names that the font script declares. Create reads
 * and checks all fields of an entry before it stores it, while AddCustomFonts appends each name as
 * soon as it is read.
 */
#include "script/fonts_init.h"

#include <utility>

#include "platform/os/text.h"

namespace Lua {

namespace {

void CheckTableArgument(lua_State* L) { luaL_argcheck(L, lua_istable(L, 2), 2, "Expected parameter to be a table"); }

// The field of the table on the stack top, checked like an argument.
std::string StringField(lua_State* L, const char* name) {
  // The table must be on top of the stack; the pop puts it back there for the next field.
  lua_getfield(L, -1, name);
  std::string value = CheckString(L, -1);
  lua_pop(L, 1);
  return value;
}

int IntegerField(lua_State* L, const char* name) {
  lua_getfield(L, -1, name);
  int value = CheckInteger(L, -1);
  lua_pop(L, 1);
  return value;
}

bool BoolField(lua_State* L, const char* name) {
  lua_getfield(L, -1, name);
  bool value = CheckBool(L, -1);
  lua_pop(L, 1);
  return value;
}

}  // namespace

FontsInit::FontsInit(const std::string& stateKey)
    : BootObject("FontsInit", stateKey,
                 {{"Create", Method<&FontsInit::Create>}, {"CustomFonts", Method<&FontsInit::AddCustomFonts>}}) {}

void FontsInit::Create(lua_State* L) {
  CheckTableArgument(L);
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
    const int32_t index = CheckInteger(L, -2);
    FontsInitEntry entry;
    entry.qvName = StringField(L, "qvName");
    entry.winName = StringField(L, "winName");
    entry.size = IntegerField(L, "size");
    const std::string weight = StringField(L, "weight");
    entry.scale = BoolField(L, "scale");
    // Decided before the entry is stored, so an unknown weight leaves this number as it was;
    // entries already handled in the same call stay.
    if (platform::EqualsIgnoringAsciiCase(weight, "normal")) entry.weight = 400;
    else if (platform::EqualsIgnoringAsciiCase(weight, "bold")) entry.weight = 700;
    else luaL_error(L, "Font weight must be normal or bold");
    fonts_[index] = std::move(entry);
  }
}

void FontsInit::AddCustomFonts(lua_State* L) {
  CheckTableArgument(L);
  // Names add up over calls, and repeats are kept.
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) customFonts_.push_back(CheckString(L, -1));
}

}  // namespace Lua
