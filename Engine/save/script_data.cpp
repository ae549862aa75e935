/*
 * Turns a Lua value into tagged bytes and back, recursing through tables in both directions.
 * WriteScriptData puts the marker in front and hands the value to a Writer; ReadScriptData checks
 * the marker and lets a Reader push the value. Userdata go through two process-wide tables of
 * functions keyed by type name, so a type has to be registered before its values are saved or
 * loaded. Values and data that do not fit the format end in a script error.
 */
#include "save/script_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "qvui/lua/lua_errors.h"

namespace {

// Lua's type numbers for real values start at 0, so -1 cannot be mistaken for the tag of a key.
// Write stores an absent argument as nil for the same reason, as LUA_TNONE is also -1.
constexpr int32_t kEndOfTable = -1;

// Created on first use, so registration works even during static initialization.
std::map<std::string, UserdataSaver, std::less<>>& Savers() {
  static std::map<std::string, UserdataSaver, std::less<>> savers;
  return savers;
}

std::map<std::string, UserdataLoader, std::less<>>& Loaders() {
  static std::map<std::string, UserdataLoader, std::less<>> loaders;
  return loaders;
}

// Turns an index counted from the top into a fixed one, which stays right while more is pushed:
// with 5 values on the stack, -2 becomes 4. It is meant for stack slots, not pseudo-indices.
int Absolute(lua_State* L, int index) { return index > 0 ? index : lua_gettop(L) + index + 1; }

class Writer {
 public:
  Writer(lua_State* L, OutputBuffer& out, const char* objectName) : L_(L), out_(out), objectName_(objectName) {}

  void Write(int index) {
    index = Absolute(L_, index);
    switch (lua_type(L_, index)) {
      case LUA_TNONE:
      case LUA_TNIL: out_ << int32_t{LUA_TNIL}; return;
      case LUA_TBOOLEAN: out_ << int32_t{LUA_TBOOLEAN} << static_cast<bool>(lua_toboolean(L_, index)); return;
      case LUA_TNUMBER: out_ << int32_t{LUA_TNUMBER} << static_cast<double>(lua_tonumber(L_, index)); return;
      case LUA_TSTRING: {
        size_t length = 0;
        // Reached only for real strings. On a number, lua_tolstring would change the stack slot
        // itself, which would confuse lua_next when the slot holds a key.
        const char* text = lua_tolstring(L_, index, &length);
        // The count is stored as a signed 32-bit number, so a longer string would not fit it.
        if (length > INT32_MAX) Refuse(": a string longer than 2 GB");
        out_ << int32_t{LUA_TSTRING} << std::string_view(text, length);
        return;
      }
      case LUA_TTABLE: WriteTable(index); return;
      case LUA_TUSERDATA: WriteUserdata(index); return;
      default: Refuse("");
    }
  }

 private:
  void WriteTable(int index) {
    const void* table = lua_topointer(L_, index);
    if (std::find(path_.begin(), path_.end(), table) != path_.end()) Refuse(": a table that contains itself");
    // path_ holds the tables around this one: the 100th sees 99 and passes, the 101st sees 100 and
    // is refused.
    if (path_.size() >= size_t{kMaxScriptDataDepth})
      Refuse(Format(": tables nested deeper than %d", kMaxScriptDataDepth));
    // Each level keeps a key and a value on the stack while it recurses, so deep nesting outgrows
    // the 20 slots Lua guarantees.
    luaL_checkstack(L_, 3, "saving nested tables");
    out_ << int32_t{LUA_TTABLE};
    path_.push_back(table);
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      Write(-2);
      Write(-1);
      // Drops the value but leaves the key, from which lua_next finds the next pair.
      lua_pop(L_, 1);
    }
    // Only enclosing tables stay in the path, so a table met twice side by side is written twice
    // and not taken for a loop.
    path_.pop_back();
    out_ << kEndOfTable;
  }

  void WriteUserdata(int index) {
    luaL_checkstack(L_, 2, "saving a userdata");
    if (!lua_getmetatable(L_, index)) Refuse("");
    lua_pushliteral(L_, "__metatable");
    lua_rawget(L_, -2);
    size_t length = 0;
    const char* name = lua_type(L_, -1) == LUA_TSTRING ? lua_tolstring(L_, -1, &length) : nullptr;
    // Copied before the pop, after which Lua no longer guarantees that the text stays alive.
    const std::string typeName = name ? std::string(name, length) : std::string();
    lua_pop(L_, 2);
    auto saver = Savers().find(typeName);
    if (!name || saver == Savers().end()) Refuse("");
    out_ << int32_t{LUA_TUSERDATA} << typeName;
    saver->second(L_, index, out_);
  }

  [[noreturn]] void Refuse(const std::string& why) {
    Lua::RaiseError(L_, Format("%s:Data can only save tables, numbers, booleans, strings and nils", objectName_) + why);
  }

  lua_State* L_;
  OutputBuffer& out_;
  const char* objectName_;
  std::vector<const void*> path_;  // the tables being written, outermost first
};

class Reader {
 public:
  Reader(lua_State* L, MemIterator& in, const char* objectName) : L_(L), in_(in), objectName_(objectName) {}

  // Pushes one value; false, with nothing pushed, at the end tag of a table.
  bool Read(int depth) {
    const int32_t tag = in_.ReadInt();
    switch (tag) {
      case kEndOfTable: return false;
      case LUA_TNIL: lua_pushnil(L_); return true;
      case LUA_TBOOLEAN: {
        bool flag = false;
        in_ >> flag;
        lua_pushboolean(L_, flag);
        return true;
      }
      case LUA_TNUMBER: {
        double number = 0;
        in_ >> number;
        lua_pushnumber(L_, number);
        return true;
      }
      case LUA_TSTRING: {
        const std::string_view text = ReadBytes();
        lua_pushlstring(L_, text.data(), text.size());
        return true;
      }
      case LUA_TTABLE: ReadTable(depth); return true;
      case LUA_TUSERDATA: ReadUserdata(); return true;
      default: Refuse(Format(": unknown type %d in the data under \"%s\"", tag, in_.Name().c_str()));
    }
  }

 private:
  void ReadTable(int depth) {
    if (depth >= kMaxScriptDataDepth) Refuse(Format(": tables nested deeper than %d", kMaxScriptDataDepth));
    luaL_checkstack(L_, 3, "loading nested tables");
    lua_newtable(L_);
    while (Read(depth + 1)) {
      // A key that no table can hold, or a table that ends between a key and its value.
      if (lua_isnil(L_, -1) || (lua_isnumber(L_, -1) && std::isnan(lua_tonumber(L_, -1)))) Refuse("");
      if (!Read(depth + 1)) Refuse("");
      // Takes the key and value off, leaving the table on top for the next pair. A nil value
      // simply leaves the key absent.
      lua_rawset(L_, -3);
    }
  }

  void ReadUserdata() {
    const std::string_view typeName = ReadBytes();
    auto loader = Loaders().find(typeName);
    if (loader == Loaders().end()) Refuse("");
    luaL_checkstack(L_, 1, "loading a userdata");
    const int top = lua_gettop(L_);
    loader->second(L_, in_);
    // The stack itself is checked, not the loader's answer, because a wrong number of values would
    // shift the key and value of the table around it.
    if (lua_gettop(L_) != top + 1) Refuse("");
  }

  // A byte count and that many bytes, NULs included.
  std::string_view ReadBytes() {
    const int32_t count = in_.ReadInt();
    if (count < 0 || static_cast<uint32_t>(count) > in_.Remaining())
      in_.FailShort("MemIterator::operator>>", "Incorrect AR size: " + in_.Name());
    // The view points into the chunk's own bytes and is taken before the cursor moves on.
    const char* bytes = reinterpret_cast<const char*>(in_.Data() + in_.Position());
    in_.Seek(static_cast<uint32_t>(count));
    return {bytes, static_cast<size_t>(count)};
  }

  [[noreturn]] void Refuse(const std::string& why) {
    Lua::RaiseError(L_, Format("%s:Data can only load tables, numbers, booleans, strings and nils", objectName_) + why);
  }

  lua_State* L_;
  MemIterator& in_;
  const char* objectName_;
};

}  // namespace

void RegisterUserdataSaver(std::string_view typeName, UserdataSaver saver) {
  Savers().insert_or_assign(std::string(typeName), saver);
}

void RegisterUserdataLoader(std::string_view typeName, UserdataLoader loader) {
  Loaders().insert_or_assign(std::string(typeName), loader);
}

// On a refusal, out keeps the marker and whatever was written up to then, so a caller must not
// store it.
void WriteScriptData(lua_State* L, int index, OutputBuffer& out, const char* objectName) {
  out.AppendBytes(kScriptDataMarker.data(), static_cast<uint32_t>(kScriptDataMarker.size()));
  Writer(L, out, objectName).Write(index);
}

void ReadScriptData(lua_State* L, MemIterator& in, const char* objectName) {
  luaL_checkstack(L, 1, "loading script data");
  // The length is compared first, so the marker check never looks past the end of a short chunk.
  const uint32_t markerSize = static_cast<uint32_t>(kScriptDataMarker.size());
  if (in.Remaining() < markerSize ||
      std::string_view(reinterpret_cast<const char*>(in.Data() + in.Position()), markerSize) != kScriptDataMarker) {
    lua_pushnil(L);
    return;
  }
  in.Seek(markerSize);
  // Read answers false here only for a lone end tag. Each way out of this function that raises no
  // error leaves exactly one new value on the stack.
  if (in.AtEnd() || !Reader(L, in, objectName).Read(0)) lua_pushnil(L);
}
