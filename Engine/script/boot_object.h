#pragma once
// The base of the boot objects: the script objects that only the boot states
// of one kind see, exposed once into the next such state, with which a boot
// script configures the engine ("WindowInit:Create{ title = ... }").
//
// A boot object names itself and lists its functions in its constructor; the
// base gives it the metatable "QV.<name>" with the strict "__index" and those
// functions. Each function is a member that runs with argument 1 already
// checked to be this object and our exceptions turned into script errors:
//
//   class WindowInit : public BootObject {
//    public:
//     explicit WindowInit(const std::string& stateKey)
//         : BootObject("WindowInit", stateKey, {{"Create", Method<&WindowInit::Create>}}) {}
//    private:
//     void Create(lua_State* L);  // WindowInit:Create{...}; answers nothing
//   };
//
// Several classes may share one member (a common base class): each checks
// argument 1 against the metatable of the object it was set on.

#include <initializer_list>
#include <string>
#include <vector>

#include "qvui/lua/lua_api.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace boot_object_detail {
template <class Member>
struct MemberOf;
template <class Object>
struct MemberOf<void (Object::*)(lua_State*)> {
  using Type = Object;
};
}  // namespace boot_object_detail

class BootObject : public InstanceAPI {
 public:
  // "QV.<name>": what getmetatable answers for the object, and what argument 1
  // of its functions must carry.
  const std::string& Metatable() const { return metatable_; }

  void PushMetatable(lua_State* L) final;

 protected:
  // Registered for the next state made with `stateKey`; `functions` are set on
  // the metatable in order, after "__index".
  BootObject(const char* name, const std::string& stateKey, std::initializer_list<FunctionEntry> functions);

  // The C function for a member `void T::Fn(lua_State*)` of a boot object.
  template <auto Fn>
  static int Method(lua_State* L) {
    using Object = typename boot_object_detail::MemberOf<decltype(Fn)>::Type;
    CatchExcept(L, [&] { (CheckApiObject<Object>(L, 1, lua_tostring(L, lua_upvalueindex(1)))->*Fn)(L); });
    return 0;
  }

 private:
  std::string metatable_;
  std::vector<FunctionEntry> functions_;
};

}  // namespace Lua
