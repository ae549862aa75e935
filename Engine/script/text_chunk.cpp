#include "script/text_chunk.h"

#include <lua.hpp>

#include <algorithm>
#include <string>

namespace Lua {

namespace {

// A chunk's name as the library shows it in its messages: "@file" as the
// file, "=text" as the text, a source string as [string "its first line"].
std::string ShownChunkName(std::string_view name) {
  if (!name.empty() && (name.front() == '@' || name.front() == '=')) return std::string(name.substr(1));
  constexpr size_t kLongest = 40;
  const size_t end = std::min(name.find_first_of("\r\n"), kLongest);
  const bool cut = end < name.size();
  return "[string \"" + std::string(name.substr(0, end)) + (cut ? "...\"]" : "\"]");
}

}  // namespace

bool IsPrecompiledChunk(std::string_view bytes) { return !bytes.empty() && bytes.front() == LUA_SIGNATURE[0]; }

int LoadTextChunk(lua_State* L, std::string_view bytes, const char* chunkName) {
  if (IsPrecompiledChunk(bytes)) {
    const std::string shown = ShownChunkName(chunkName);
    lua_pushfstring(L, "%s: precompiled chunks are not accepted, only source text", shown.c_str());
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName);
}

int LoadTextFile(lua_State* L, std::string_view bytes, const std::string& path) {
  const std::string chunkName = "@" + path;
  if (bytes.empty() || bytes.front() != '#') return LoadTextChunk(L, bytes, chunkName.c_str());
  // An executable script's first line, skipped; its line break keeps the
  // lines' numbers. What follows it is checked as a chunk of its own.
  const size_t lineEnd = bytes.find('\n');
  const std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : bytes.substr(lineEnd + 1);
  if (IsPrecompiledChunk(rest)) return LoadTextChunk(L, rest, chunkName.c_str());
  return LoadTextChunk(L, "\n" + std::string(rest), chunkName.c_str());
}

int TextOnlyLoadstring(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  const char* chunkName = luaL_optstring(L, 2, text);
  if (LoadTextChunk(L, {text, length}, chunkName) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

}  // namespace Lua
