#include "script/boot_init.h"

#include <utility>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace {

const char* const kMetatable = "QV.BootInit";

// The list of strings in argument 2's field `name`, which must be given.
std::vector<std::string> StringList(lua_State* L, const char* name, const char* missing) {
  if (!GetTableArgField(L, name)) luaL_error(L, "%s", missing);
  std::vector<std::string> list;
  for (TableIterator it(L, -1, true); !it.Done(); it.Next()) list.push_back(CheckString(L, -1));
  return list;
}

}  // namespace

BootInit::BootInit(const std::string& stateKey) : InstanceAPI("BootInit", stateKey.c_str(), true) {}

BootInit::~BootInit() = default;

void BootInit::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"Create", &Create}});
}

int BootInit::Create(lua_State* L) {
  CatchExcept(L, [&] {
    auto* self = CheckApiObject<BootInit>(L, 1, kMetatable);
    luaL_checktype(L, 2, LUA_TTABLE);
    std::vector<std::string> textFiles = StringList(L, "textFiles", "Field 'textFiles' must be specified");
    std::vector<std::string> includeFiles = StringList(L, "includeFiles", "Field 'includeFiles' must be specified");
    double timeScale = 0;
    if (!GetNumberField(L, "playerTimeScale", timeScale, 2)) luaL_error(L, "Field 'playerTimeScale' must be specified");
    int fontNum = 0;
    if (!GetIntegerField(L, "diagFontNum", fontNum, 2)) luaL_error(L, "Field 'diagFontNum' must be specified");
    int fontColor = 3;
    GetIntegerField(L, "diagFontColor", fontColor, 2);

    // Kept only once the whole table passed.
    self->textFiles_.insert(self->textFiles_.end(), textFiles.begin(), textFiles.end());
    self->includeFiles_.insert(self->includeFiles_.end(), includeFiles.begin(), includeFiles.end());
    self->playerTimeScale_ = timeScale;
    self->diagFontNum_ = fontNum;
    self->diagFontColor_ = fontColor;
  });
  return 0;
}

}  // namespace Lua
