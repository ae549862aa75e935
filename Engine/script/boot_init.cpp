/*
 * Collects the boot script's settings from the table given to BootInit:Create. All fields are read
 * into locals first and then stored. Repeated calls add to the two file lists but replace the
 * numbers.
 */
#include "script/boot_init.h"

#include <utility>

namespace Lua {

namespace {

// The list of strings in argument 2's field `name`, which must be given.
std::vector<std::string> StringList(lua_State* L, const char* name, const char* missing) {
  if (!GetTableArgField(L, name)) luaL_error(L, "%s", missing);
  std::vector<std::string> list;
  for (TableIterator it(L, -1, true); !it.Done(); it.Next()) list.push_back(CheckString(L, -1));
  return list;
}

}  // namespace

BootInit::BootInit(const std::string& stateKey)
    : BootObject("BootInit", stateKey, {{"Create", Method<&BootInit::Create>}}), diagFontPlace_(stateKey) {}

void BootInit::Create(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  std::vector<std::string> textFiles = StringList(L, "textFiles", "Field 'textFiles' must be specified");
  std::vector<std::string> includeFiles = StringList(L, "includeFiles", "Field 'includeFiles' must be specified");
  double timeScale = 0;
  if (!GetNumberField(L, "playerTimeScale", timeScale, 2)) luaL_error(L, "Field 'playerTimeScale' must be specified");
  int fontNum = 0;
  if (!GetIntegerField(L, "diagFontNum", fontNum, 2)) luaL_error(L, "Field 'diagFontNum' must be specified");
  // The colour is the one optional field. Since the local starts at 3, a later Create without it
  // sets the colour back to 3, even after an earlier call chose 5.
  int fontColor = 3;
  GetIntegerField(L, "diagFontColor", fontColor, 2);

  // Kept only once the whole table passed.
  textFiles_.insert(textFiles_.end(), textFiles.begin(), textFiles.end());
  includeFiles_.insert(includeFiles_.end(), includeFiles.begin(), includeFiles.end());
  playerTimeScale_ = timeScale;
  diagFontNum_ = fontNum;
  diagFontColor_ = fontColor;
  // An empty place keeps the previous one, which at first is the state key given to the
  // constructor.
  if (std::string place = CallerPlace(L); !place.empty()) diagFontPlace_ = std::move(place);
}

}  // namespace Lua
