/*
 * Moves values between C++ and the Lua stack: arguments, table fields, metatables, and tables kept
 * in the registry for native objects. The typed field getters check a field's type before a Pop
 * function takes it, so a field of another type leaves the output and the stack as they were.
 * Setters for plain tables expect the table on the stack top. Object values live in one registry
 * table per object address, made on the first store and dropped by ReleaseObjectTable.
 */
#include "qvui/lua/lua_glue.h"

#include <climits>
#include <cmath>
#include <limits>

#include "qvui/lua/script_activity.h"

namespace Lua {

namespace {

// Turns a relative index into one that stays right while more is pushed: with 3 values on the
// stack, -1 becomes 3. Pseudo-indices, at or below LUA_REGISTRYINDEX, pass unchanged.
int Absolute(lua_State* L, int index) {
  return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

}  // namespace

int NumberToInt(lua_Number value) {
  // Casting NaN or a value outside the int range is undefined, so those are settled first: 3e9
  // gives INT_MAX and NaN gives 0, while -2.9 truncates to -2.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int ToInteger(lua_State* L, int index) { return NumberToInt(lua_tonumber(L, index)); }

int CheckInteger(lua_State* L, int index) { return NumberToInt(luaL_checknumber(L, index)); }

uint32_t NumberToUint32Wrapped(lua_Number value) {
  if (!std::isfinite(value)) return 0;
  constexpr lua_Number kModulus = 4294967296.0;
  // Exact: fmod of an integral double is integral, and |result| < 2^32.
  lua_Number rest = std::fmod(std::trunc(value), kModulus);
  // fmod keeps the sign: -1 stays -1 and becomes 4294967295 here, while 4294967297 has already
  // come down to 1.
  if (rest < 0) rest += kModulus;
  return static_cast<uint32_t>(rest);
}

float CheckFloat(lua_State* L, int index) {
  lua_Number value = luaL_checknumber(L, index);
  // A double beyond the float range has no defined conversion: make it the
  // infinity it rounds toward.
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

int PushNil(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

int PushNumber(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}

int PushInteger(lua_State* L, int value) {
  lua_pushinteger(L, value);
  return 1;
}

int PushBool(lua_State* L, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  return 1;
}

int PushString(lua_State* L, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  return 1;
}

int PushFunction(lua_State* L, lua_CFunction function) {
  lua_pushcfunction(L, function);
  return 1;
}

int PushNativeFunction(lua_State* L, lua_CFunction function) {
  lua_pushcclosure(L, function, 0);
  return 1;
}

void* PushPointerUdata(lua_State* L, uintptr_t value) {
  void* udata = lua_newuserdata(L, sizeof(uintptr_t));
  *static_cast<uintptr_t*>(udata) = value;
  return udata;
}

bool ToBool(lua_State* L, int index) { return lua_toboolean(L, index) == 1; }

std::string ToString(lua_State* L, int index) {
  size_t length = 0;
  // Turns a number on the stack into a string in place, which would confuse lua_next if it were a
  // key. Other types give null, hence the empty string.
  const char* text = lua_tolstring(L, index, &length);
  return text ? std::string(text, length) : std::string();
}

std::string ValueText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) return ToString(L, index);
  if (lua_type(L, index) != LUA_TNUMBER) return luaL_typename(L, index);
  // Converting a copy leaves the number itself a number.
  lua_pushvalue(L, index);
  std::string text = ToString(L, -1);
  lua_pop(L, 1);
  return text;
}

std::string CheckString(lua_State* L, int index) {
  luaL_checktype(L, index, LUA_TSTRING);
  return ToString(L, index);
}

bool CheckBool(lua_State* L, int index) {
  luaL_checktype(L, index, LUA_TBOOLEAN);
  return ToBool(L, index);
}

XY CheckXY(lua_State* L, int index, bool allowTwoNumbers) {
  // Made absolute because the argument number goes into the error messages and index + 1 must name
  // the next argument.
  index = Absolute(L, index);
  int type = lua_type(L, index);
  if (type == LUA_TTABLE || type == LUA_TUSERDATA) {
    XY xy;
    bool hasX = GetNumberField(L, "x", xy.x, index);
    bool hasY = GetNumberField(L, "y", xy.y, index);
    if (!hasX || !hasY) luaL_argerror(L, index, "Table must have 'x' and 'y' fields");
    return xy;
  }
  if (allowTwoNumbers && type == LUA_TNUMBER) return XY{luaL_checknumber(L, index), luaL_checknumber(L, index + 1)};
  luaL_argerror(L, index, "Parameter must be a table");
  return XY{};
}

void* CheckSelf(lua_State* L, const char* metatable) { return CheckUdata(L, 1, metatable); }

void* CheckUdata(lua_State* L, int index, const char* metatable) { return luaL_checkudata(L, index, metatable); }

// The Pop functions answer true so that they can follow a type check with &&, as the field getters
// do; they check nothing themselves.
bool PopBool(lua_State* L, bool& out) {
  out = ToBool(L, -1);
  lua_pop(L, 1);
  return true;
}

bool PopNumber(lua_State* L, double& out) {
  out = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return true;
}

bool PopInteger(lua_State* L, int& out) {
  out = ToInteger(L, -1);
  lua_pop(L, 1);
  return true;
}

bool PopString(lua_State* L, std::string& out) {
  out = ToString(L, -1);
  lua_pop(L, 1);
  return true;
}

namespace {

// Pushes t[name]; true when its type is `type`, otherwise pops it.
bool FieldOfType(lua_State* L, const char* name, int index, int type) {
  // Honours __index, so it works on userdata too and may run script code or raise an error.
  lua_getfield(L, index, name);
  if (lua_type(L, -1) == type) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

bool GetBoolField(lua_State* L, const char* name, bool& out, int index) {
  return FieldOfType(L, name, index, LUA_TBOOLEAN) && PopBool(L, out);
}

bool GetNumberField(lua_State* L, const char* name, double& out, int index) {
  return FieldOfType(L, name, index, LUA_TNUMBER) && PopNumber(L, out);
}

bool GetIntegerField(lua_State* L, const char* name, int& out, int index) {
  return FieldOfType(L, name, index, LUA_TNUMBER) && PopInteger(L, out);
}

bool GetStringField(lua_State* L, const char* name, std::string& out, int index) {
  return FieldOfType(L, name, index, LUA_TSTRING) && PopString(L, out);
}

bool GetIndexNumber(lua_State* L, int index, int i, double& out) {
  index = Absolute(L, index);
  lua_pushinteger(L, i);
  lua_gettable(L, index);
  if (lua_type(L, -1) == LUA_TNUMBER) return PopNumber(L, out);
  lua_pop(L, 1);
  return false;
}

// On true the value is left for the caller to pop; on false the stack is as before.
bool GetIndexValue(lua_State* L, int index, int i) {
  index = Absolute(L, index);
  lua_pushinteger(L, i);
  lua_gettable(L, index);
  if (!lua_isnil(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

bool HasField(lua_State* L, const char* name, bool leaveOnStack, int index) {
  lua_getfield(L, index, name);
  bool exists = !lua_isnil(L, -1);
  if (!exists || !leaveOnStack) lua_pop(L, 1);
  return exists;
}

// A missing field is an ordinary false, but one of another type is an error on argument 2. On true
// the field's table stays on the stack.
bool GetTableArgField(lua_State* L, const char* name) {
  lua_getfield(L, 2, name);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  if (!lua_istable(L, -1)) {
    std::string message = std::string("Expected table at field ") + name;
    luaL_argerror(L, 2, message.c_str());
  }
  return true;
}

void SetFunctionField(lua_State* L, lua_CFunction value, const char* name) {
  lua_pushcfunction(L, value);
  lua_setfield(L, -2, name);
}

void SetFunctionFields(lua_State* L, std::initializer_list<FunctionEntry> functions) {
  for (const FunctionEntry& entry : functions) SetFunctionField(L, entry.function, entry.name);
}

void SetStringField(lua_State* L, const std::string& value, const char* name) {
  PushString(L, value);
  lua_setfield(L, -2, name);
}

void SetNumberField(lua_State* L, double value, const char* name) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, name);
}

void SetIntegerField(lua_State* L, int value, const char* name) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, name);
}

void SetIndexString(lua_State* L, int i, const std::string& value) {
  lua_pushinteger(L, i);
  PushString(L, value);
  lua_settable(L, -3);
}

void SetIndexNumber(lua_State* L, int i, double value) {
  lua_pushinteger(L, i);
  lua_pushnumber(L, value);
  lua_settable(L, -3);
}

bool NewMetatable(lua_State* L, const char* name) {
  // luaL_newmetatable pushes the table in either case; false tells the caller that the name was
  // already registered.
  if (!luaL_newmetatable(L, name)) return false;
  lua_pushstring(L, name);
  // Scripts calling getmetatable see this name instead of the table, and IndexMetatable uses it in
  // its messages.
  lua_setfield(L, -2, "__metatable");
  return true;
}

// Compares the value on the stack top with the registered metatable and pops both, so the value is
// consumed.
bool IsMetatable(lua_State* L, const char* name) {
  luaL_getmetatable(L, name);
  bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

// Works as an __index function: argument 1 is the object, argument 2 the key. The key is looked up
// raw in the object's metatable, so methods stored there are found and no metamethod runs. A
// missing key reads as nil unless `strict` is set.
int IndexMetatable(lua_State* L, bool strict) {
  std::string typeName = "object";
  if (luaL_getmetafield(L, 1, "__metatable")) {
    if (lua_type(L, -1) == LUA_TSTRING) typeName = ToString(L, -1);
    lua_pop(L, 1);
  }
  if (lua_getmetatable(L, 1)) {
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);
  }
  if (!strict) return 0;
  switch (lua_type(L, 2)) {
    case LUA_TSTRING:
      return luaL_error(L, "%s does not have field '%s'", typeName.c_str(), lua_tostring(L, 2));
    case LUA_TNUMBER:
      return luaL_error(L, "%s does not have field %f", typeName.c_str(), lua_tonumber(L, 2));
    default:
      return luaL_error(L, "%s does not have field requested", typeName.c_str());
  }
}

int StrictIndex(lua_State* L) { return IndexMetatable(L, true); }

void PushObjectTable(lua_State* L, const void* object) {
  lua_pushlightuserdata(L, const_cast<void*>(object));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

void ReleaseObjectTable(lua_State* L, const void* object) {
  lua_pushlightuserdata(L, const_cast<void*>(object));
  lua_pushnil(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
  ScriptActivity::NoteReferenceDropped(L);
}


// Expects the key on the stack top and replaces it with the value, or with nil when the object has
// no table.
void GetObjectValue(lua_State* L, const void* object) {
  PushObjectTable(L, object);  // key, table
  if (!lua_istable(L, -1)) {
    lua_pop(L, 2);
    lua_pushnil(L);
    return;
  }
  lua_insert(L, -2);  // table, key
  lua_rawget(L, -2);  // table, value
  lua_remove(L, -2);
}

void SetObjectValue(lua_State* L, const void* object) {
  PushObjectTable(L, object);  // key, value, table
  // The first store for this object makes its table. A copy goes into the registry, since
  // lua_rawset pops it, while the original stays for the store below.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<void*>(object));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_insert(L, -3);  // table, key, value
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void GetObjectField(lua_State* L, const char* name, const void* object) {
  lua_pushstring(L, name);
  GetObjectValue(L, object);
}

void SetObjectField(lua_State* L, const char* name, const void* object) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  SetObjectValue(L, object);
}

ThreadHold::ThreadHold(lua_State* L) : L_(L) {
  if (!L_) return;
  // 1 means the main thread, which is never collected and needs no reference. Any other thread is
  // anchored in the registry, so that it cannot be collected while this hold lasts.
  if (lua_pushthread(L_) == 1) {
    lua_pop(L_, 1);
    return;
  }
  ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  // The code about to run on this thread is not seen by the main thread's call hook.
  ScriptActivity::NoteReferenceDropped(L_);
}

ThreadHold::~ThreadHold() {
  if (ref_ != LUA_NOREF) ReleaseReference(L_, ref_);
}

TableIterator::TableIterator(lua_State* L, int index, bool removeTableAtEnd)
    : L_(L), index_(Absolute(L, index)), removeTableAtEnd_(removeTableAtEnd) {
  if (!lua_istable(L_, index_)) {
    Finish();
    return;
  }
  // nil starts the walk. While it runs, key and value lie on the stack top; the caller must leave
  // both there, for Next pops the value and lua_next takes the key.
  lua_pushnil(L_);
  if (!lua_next(L_, index_)) Finish();
}

void TableIterator::Next() {
  if (done_) return;
  lua_pop(L_, 1);
  if (!lua_next(L_, index_)) Finish();
}

// lua_next pops the last key when it finds no more, so nothing of the walk is left on the stack
// when the table is removed.
void TableIterator::Finish() {
  if (removeTableAtEnd_) lua_remove(L_, index_);
  done_ = true;
}

}  // namespace Lua
