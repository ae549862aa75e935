/*
 * Turns a script's option table into a reference-picture object and keeps the object alive for its
 * scene. New checks the mode and the colour before it creates anything, stores the object in the
 * helper, adds the first picture if one is named, and pushes the handle. Free is the way back when
 * a handle is collected.
 */
#include "scene/ref_global_script.h"

#include <algorithm>

#include "base/errors.h"
#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "scene/ref_script.h"
#include "script/script_state.h"

namespace Lua {

RefHelper::RefHelper(const std::string& stateKey, CacheSource cache)
    : InstanceAPI("Ref", stateKey.c_str(), true), cache_(std::move(cache)) {}

// Defined here, where Ref is a complete type, as unique_ptr needs. The objects are destroyed
// before cache_, which is declared first, so their destructors can still reach the cache.
RefHelper::~RefHelper() = default;

void RefHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"New", &New}});
}

void RefHelper::Free(Ref* ref) {
  auto found = std::find_if(refs_.begin(), refs_.end(), [&](const auto& owned) { return owned.get() == ref; });
  if (found != refs_.end()) refs_.erase(found);
}

int RefHelper::New(lua_State* L) {
  CatchExcept(L, [&] {
    RefHelper* self = CheckApiObject<RefHelper>(L, 1, kMetatable);
    if (lua_isnoneornil(L, 2)) {
      // Drops an explicit nil, so that the empty table lands at index 2 and every default applies.
      lua_settop(L, 1);
      lua_newtable(L);
    }
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);

    RefFile::Addressing mode = RefFile::Addressing::Clamp;
    std::string modeName;
    if (GetStringField(L, "mode", modeName, 2)) {
      if (platform::EqualsIgnoringAsciiCase(modeName, "wrap")) mode = RefFile::Addressing::Wrap;
      else if (!platform::EqualsIgnoringAsciiCase(modeName, "clamp"))
        luaL_argerror(L, 2, Format("Ref mode '%s' unrecognized", modeName.c_str()).c_str());
    }
    uint32_t borderColor = Ref::kDefaultBorderColor;
    GetColorField(L, "borderColor", borderColor, 2);
    std::string picture, tree;
    const bool hasPicture = GetStringField(L, "ref", picture, 2);
    if (hasPicture) GetStringField(L, "tree", tree, 2);

    self->refs_.push_back(std::make_unique<Ref>(*self, mode, borderColor));
    Ref& ref = *self->refs_.back();
    // The empty rectangle places the picture at the origin in its own size. A first tile has
    // nothing to overlap, so the result is not looked at.
    if (hasPicture) ref.Add(RefFile::Get(self->Cache(), State::GetConfig().archive, picture, tree), {});
    ref.Push(L);
  });
  return 1;
}

}  // namespace Lua
