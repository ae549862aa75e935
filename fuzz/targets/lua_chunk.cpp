// Lua chunks as the script host loads them: a script file from the archive,
// a loose script file (whose first line may be an executable's "#!" line)
// and a string handed to the scripts' loadstring. Chunks are loaded (parsed
// and compiled), never run. Source text only: a chunk that begins as a
// precompiled one is refused by every loader.
#include <lua.hpp>

#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "script/script_state.h"
#include "script/text_chunk.h"

namespace {

// Script files are text of modest size; larger inputs only slow the search.
constexpr size_t kLargestChunk = 256 * 1024;

// After a load: a chunk on the stack top, or an error message there.
void CheckLoad(lua_State* L, int status, bool mustRefuse, const char* loader) {
  if (status == 0 && !lua_isfunction(L, -1)) fuzz::Finding(std::string(loader) + ": a loaded chunk is no function");
  if (status != 0 && !lua_isstring(L, -1)) fuzz::Finding(std::string(loader) + ": a refused chunk gave no message");
  if (status == 0 && mustRefuse) fuzz::Finding(std::string(loader) + ": a precompiled chunk was loaded");
  lua_settop(L, 0);
}

// What a loose file holds after the first line that luaL_loadfile would skip.
std::string_view AfterExecutableLine(std::string_view bytes) {
  if (bytes.empty() || bytes.front() != '#') return bytes;
  const size_t end = bytes.find('\n');
  return end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size > kLargestChunk) return 0;
  static lua_State* const L = Lua::State::CreateAndInit(false, "Fuzz_SC");  // kept for the whole run
  const std::string_view bytes = fuzz::Bytes(data, size);
  const bool precompiled = Lua::IsPrecompiledChunk(bytes);

  CheckLoad(L, Lua::LoadTextChunk(L, bytes, "FUZZ"), precompiled, "archive script");
  CheckLoad(L, Lua::LoadTextFile(L, bytes, "fuzz.lua"), Lua::IsPrecompiledChunk(AfterExecutableLine(bytes)),
            "loose script");

  lua_getglobal(L, "loadstring");
  lua_pushlstring(L, bytes.data(), bytes.size());
  if (lua_pcall(L, 1, 2, 0) != 0) fuzz::Finding("loadstring raised an error instead of answering nil and a message");
  if (lua_isfunction(L, -2) && precompiled) fuzz::Finding("loadstring loaded a precompiled chunk");
  if (!lua_isfunction(L, -2) && !lua_isstring(L, -1)) fuzz::Finding("loadstring refused a chunk without a message");
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
