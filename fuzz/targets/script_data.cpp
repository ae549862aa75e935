// Script data kept in a save ("Load:Data"): tables, numbers, booleans,
// strings, nils and rectangles, read back into a scene's script state.
#include <lua.hpp>

#include "base/output_buffer.h"
#include "fuzz_support.h"
#include "save/load_save.h"
#include "save/save_script.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"

namespace {

struct ScriptWorld {
  CLoadSave manager{LoadSaveHost{}};
  Lua::Load load{manager};
  Lua::RectHelper rects;
  Lua::PointHelper points;
  lua_State* L = Lua::State::CreateAndInit(false, "Fuzz_SC");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static ScriptWorld* world = new ScriptWorld();  // kept for the whole run
  auto chunk = std::make_unique<OutputBuffer>("FUZZ");
  chunk->AppendBytes(data, static_cast<uint32_t>(size));
  world->manager.GameStore().SetChunk(std::move(chunk), "FUZZ");
  lua_State* L = world->L;
  if (luaL_dostring(L, "local v = Load:Data('FUZZ'); if type(v) == 'table' then for k, x in pairs(v) do end end") != 0)
    lua_pop(L, 1);
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
