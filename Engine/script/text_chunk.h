#pragma once
// Script code is loaded as source text only. Lua 5.1 runs precompiled chunks
// without checking them, and a crafted one reaches memory outside the sandbox,
// so every loader refuses a chunk that begins as a precompiled one does (ESC
// "Lua"): the engine's own script files, loose or from the archive, and the
// scripts' loadstring.

#include <string_view>

struct lua_State;

namespace Lua {

// True when the bytes begin as a precompiled chunk does.
bool IsPrecompiledChunk(std::string_view bytes);

// luaL_loadbuffer for source text: the chunk on the stack top and 0, or an
// error message there and the error code. A precompiled chunk is a syntax
// error ("<name>: precompiled chunks are not accepted, only source text").
int LoadTextChunk(lua_State* L, std::string_view bytes, const char* chunkName);

// A script file's bytes as a chunk named "@path", read as luaL_loadfile reads
// it (a first line that starts with '#' is skipped, its line still counted),
// through LoadTextChunk.
int LoadTextFile(lua_State* L, std::string_view bytes, const std::string& path);

// loadstring(text [, chunkname]) as Lua 5.1 has it, for source text only:
// the chunk, or nil and the error message.
int TextOnlyLoadstring(lua_State* L);

}  // namespace Lua
