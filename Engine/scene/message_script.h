#pragma once
// "Message": the per-scene script object that sends UI actions from a scene
// and converts rectangles to and from the one-number form actions carry.
//
//   Message:Send("show", "InvDialog")                  -> whether a receiver took it
//   Message:Send("setText", "Caption", 0, "KEY")       text looked up as an autotext key
//   Message:Send("setText", "Caption", 0, "Hi", false) text sent as it is
//   Message:EncodeRect(rect) -> number, Message:DecodeRect(number) -> rect

#include <string>

#include "qvui/actions/action_context.h"
#include "qvui/lua/lua_api.h"

namespace Scene {
class ScriptedContext;
struct ContextHost;
}

namespace Lua {

class Message final : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.Message";

  // The arguments of "Send" from stack index `first` on: action, victim
  // [, value [, text [, useAutotext]]].
  struct SendArgs {
    std::string action;
    std::string victim;
    double value = 0.0;
    std::string text;
    bool useAutotext = true;
  };
  static SendArgs ReadSendArgs(lua_State* L, int first);
  // The engine command that "Send" offers, from `sender`: the action type
  // read by its script name (script error "Action type '%s' invalid"), and
  // with useAutotext a non-empty text replaced by its autotext (script error
  // "Autotext reference '%s' invalid").
  static UI::ActionContext MakeSendAction(lua_State* L, const ::Scene::ContextHost& host, SendArgs args,
                                          const std::string& sender);

  // A new table with victim, sender, text, value, cause and action.
  static void PushActionContext(lua_State* L, const UI::ActionContext& action);

  // Exposed once, into the next state made for `stateKey`.
  Message(::Scene::ScriptedContext& context, const std::string& stateKey);
  void PushMetatable(lua_State* L) override;

 private:
  static int Send(lua_State* L);
  static int EncodeRect(lua_State* L);
  static int DecodeRect(lua_State* L);

  ::Scene::ScriptedContext& context_;
};

}  // namespace Lua
