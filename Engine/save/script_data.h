#pragma once
// Script values kept in chunks: a 32-byte marker, then one tagged value.
//
//   tag (signed 32-bit, the script library's type number), then
//     0 nil        nothing
//     1 boolean    1 byte, 0 or 1
//     3 number     8-byte double
//     4 string     signed 32-bit byte count, the bytes (NULs kept)
//     5 table      key value, value value, ... then the tag -1
//     7 userdata   the type name (string form), then what the saver
//                  registered for that name wrote
//
// Values that cannot be kept (functions, threads, light userdata, userdata
// without a saver, a table that contains itself, tables nested deeper than
// kMaxScriptDataDepth) are a script error; so is data that does not follow
// the format. Data cut short is the read cursor's fatal error naming the key.

#include <lua.hpp>

#include <string_view>

class MemIterator;
class OutputBuffer;

// The first 32 bytes of every chunk of script data.
inline constexpr std::string_view kScriptDataMarker = "qwvtrpxle41mzk7fh8 wc506 ybnrtuz";
// Tables nested deeper than this are neither written nor read.
inline constexpr int kMaxScriptDataDepth = 100;

// Appends the userdata at `index` (whose type has this saver).
using UserdataSaver = void (*)(lua_State* L, int index, OutputBuffer& out);
// Reads a value of its type and pushes it; answers the number of values pushed (1).
using UserdataLoader = int (*)(lua_State* L, MemIterator& in);

// Keyed by the type name a metatable's "__metatable" field holds; a later
// registration of the same name takes the entry.
void RegisterUserdataSaver(std::string_view typeName, UserdataSaver saver);
void RegisterUserdataLoader(std::string_view typeName, UserdataLoader loader);

// Appends the marker and the value at `index`. `objectName` names the script
// object in error messages ("Save:Data can only save ...").
void WriteScriptData(lua_State* L, int index, OutputBuffer& out, const char* objectName);
// Pushes the value of one chunk of script data. Nil when the chunk does not
// start with the marker (also when it is shorter), or holds nothing or only
// the end tag after it.
void ReadScriptData(lua_State* L, MemIterator& in, const char* objectName);
