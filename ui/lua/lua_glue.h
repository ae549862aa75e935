#pragma once
// Small typed helpers that every script object of the engine and of the UI
// library is written with: push, read, check, field access, metatables,
// per-object script tables and table iteration.
//
// All take the state first; an index is a stack index, negative ones count
// from the top. Push helpers answer 1, the result count of a native function.
// Field and index reads go through lua_getfield/lua_gettable, so indexing a
// value that is not a table is an ordinary script error, never a crash.
//
// The helpers of the value types (CheckRectValue, Rect::PushLTRB, PopRect,
// GetRectField, SetIndexRect, and the same for points and colours) sit with
// those types: lua_rect.h, lua_point.h, lua_color.h.

#include <lua.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Lua {

// --- Numbers to integers -------------------------------------------------
// The one conversion of script numbers to C++ ints: truncated toward zero like
// Lua's own conversion, but NaN gives 0 and values outside the int range are
// clamped to INT_MIN or INT_MAX, so nothing undefined ever reaches a cast.
int NumberToInt(lua_Number value);
// lua_tonumber (0 for a non-number), then NumberToInt.
int ToInteger(lua_State* L, int index);
// The argument must be a number (luaL_checknumber's error); NumberToInt. Use
// it in place of luaL_checkinteger.
int CheckInteger(lua_State* L, int index);
// A script number as a 32-bit pattern: truncated toward zero, then taken
// modulo 2^32, so 0xFF102030 and -1 both give the bits they spell. NaN and
// infinities give 0. For colours and other values that wrap rather than clamp.
uint32_t NumberToUint32Wrapped(lua_Number value);
// The argument must be a number (luaL_checknumber's error), rounded to single
// precision (beyond the float range it becomes an infinity).
float CheckFloat(lua_State* L, int index);

// --- Push -----------------------------------------------------------------
int PushNil(lua_State* L);
int PushNumber(lua_State* L, double value);
int PushInteger(lua_State* L, int value);
int PushBool(lua_State* L, bool value);
int PushString(lua_State* L, const std::string& value);
int PushFunction(lua_State* L, lua_CFunction function);
int PushNativeFunction(lua_State* L, lua_CFunction function);
// A new full userdata holding one pointer-sized value (an address or a code);
// answers the userdata's address. The caller sets the metatable.
void* PushPointerUdata(lua_State* L, uintptr_t value);
// The value a PushPointerUdata userdata holds.
inline uintptr_t PointerUdataValue(const void* udata) { return *static_cast<const uintptr_t*>(udata); }

// --- Read and check -------------------------------------------------------
bool ToBool(lua_State* L, int index);
// lua_tolstring, unchecked: empty for a value that is neither string nor number.
std::string ToString(lua_State* L, int index);
// A string or number as text (numbers as Lua prints them), else the name of
// the value's type: for messages that name a key.
std::string ValueText(lua_State* L, int index);
// The argument must be a string (luaL_checktype; numbers are refused).
std::string CheckString(lua_State* L, int index);
bool CheckBool(lua_State* L, int index);

struct XY {
  double x = 0;
  double y = 0;
};
// From a table or userdata with number fields "x" and "y", or, when allowed,
// from two numbers at index and index + 1.
XY CheckXY(lua_State* L, int index, bool allowTwoNumbers);

// Argument 1 (or the given index) must be a userdata with that metatable
// (luaL_checkudata); answers the userdata's address.
void* CheckSelf(lua_State* L, const char* metatable);
void* CheckUdata(lua_State* L, int index, const char* metatable);

// --- Pop the stack top into a value; answer true ---------------------------
bool PopBool(lua_State* L, bool& out);
bool PopNumber(lua_State* L, double& out);
bool PopInteger(lua_State* L, int& out);
bool PopString(lua_State* L, std::string& out);

// --- Fields of the table at index ------------------------------------------
// t[name] of the wanted type is popped into out (true); anything else is
// popped and out left as it was (false).
bool GetBoolField(lua_State* L, const char* name, bool& out, int index);
bool GetNumberField(lua_State* L, const char* name, double& out, int index);
bool GetIntegerField(lua_State* L, const char* name, int& out, int index);
bool GetStringField(lua_State* L, const char* name, std::string& out, int index);
// t[i], a number.
bool GetIndexNumber(lua_State* L, int index, int i, double& out);
// Pushes t[i] and answers true; a nil is popped and answers false.
bool GetIndexValue(lua_State* L, int index, int i);
// Whether t[name] is not nil; it stays pushed only when it exists and
// leaveOnStack is set.
bool HasField(lua_State* L, const char* name, bool leaveOnStack, int index);
// Field `name` of argument 2: false (nothing pushed) when nil; the argument
// error "Expected table at field %s" when it is not a table; else true with the
// table pushed.
bool GetTableArgField(lua_State* L, const char* name);

// --- Set on the table at the stack top --------------------------------------
void SetFunctionField(lua_State* L, lua_CFunction value, const char* name);
// A binding's functions as one table, set in order onto the table at the top:
//   SetFunctionFields(L, {{"__index", &Index}, {"BeginStream", &BeginStream}});
struct FunctionEntry {
  const char* name;
  lua_CFunction function;
};
void SetFunctionFields(lua_State* L, std::initializer_list<FunctionEntry> functions);
void SetStringField(lua_State* L, const std::string& value, const char* name);
void SetNumberField(lua_State* L, double value, const char* name);
void SetIntegerField(lua_State* L, int value, const char* name);
void SetIndexString(lua_State* L, int i, const std::string& value);
void SetIndexNumber(lua_State* L, int i, double value);

// --- Metatables -----------------------------------------------------------
// luaL_newmetatable; a new one also gets "__metatable" = name, so that
// getmetatable answers the type name. True when it was new (fill it then).
bool NewMetatable(lua_State* L, const char* name);
// Whether the metatable on the stack top is registry[name]; pops it.
bool IsMetatable(lua_State* L, const char* name);
// The shared "__index" body for (object, key): the key's value in the
// object's metatable; when absent, nothing (not strict) or the error
// "<type> does not have field ..." (strict).
int IndexMetatable(lua_State* L, bool strict);
// IndexMetatable(strict), to install as "__index".
int StrictIndex(lua_State* L);

// --- Per-object script tables -----------------------------------------------
// registry[light userdata of object] holds a table of script-set values,
// created on first write.
void PushObjectTable(lua_State* L, const void* object);  // the table or nil
void ReleaseObjectTable(lua_State* L, const void* object);
// Replaces the key on the stack top by its value (nil when absent).
void GetObjectValue(lua_State* L, const void* object);
// Stores the key and value on the stack top; pops both.
void SetObjectValue(lua_State* L, const void* object);
void GetObjectField(lua_State* L, const char* name, const void* object);
// Stores the stack-top value under name; pops it.
void SetObjectField(lua_State* L, const char* name, const void* object);

// --- Threads -----------------------------------------------------------------
// Keeps the thread L alive while C code calls into it: the call may drop the
// last reference to it (the object that kept it let go, then a collection
// ran). Nothing for a state's main thread, which lives as long as the state.
class ThreadHold {
 public:
  explicit ThreadHold(lua_State* L);
  ~ThreadHold();
  ThreadHold(const ThreadHold&) = delete;
  ThreadHold& operator=(const ThreadHold&) = delete;

 private:
  lua_State* L_;
  int ref_ = LUA_NOREF;
};

// --- Table iteration --------------------------------------------------------
//   for (Lua::TableIterator it(L, 2, false); !it.Done(); it.Next()) {
//     key at -2, value at -1; leave the stack as found
//   }
// A value that is not a table iterates nothing. With removeTableAtEnd the
// table is removed from the stack once done.
class TableIterator {
 public:
  TableIterator(lua_State* L, int index, bool removeTableAtEnd);
  bool Done() const { return done_; }
  void Next();

 private:
  void Finish();
  lua_State* L_;
  int index_;
  bool done_ = false;
  bool removeTableAtEnd_;
};

}  // namespace Lua
