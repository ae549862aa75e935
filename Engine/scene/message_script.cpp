/*
 * Lets a scene's scripts offer UI actions to the host and turn rectangles into numbers and back. A
 * send reads its arguments from the Lua stack, settles who speaks, builds a UI::ActionContext and
 * hands that to the host's takeAction, whose answer goes back to the script. Reading the arguments
 * and building the action need no Message object, only a Lua state and, for the latter, a
 * ContextHost. Bad input ends in a script error before the host is offered anything.
 */
#include "scene/message_script.h"

#include "base/errors.h"
#include "qvui/actions/rect_packing.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_rect.h"
#include "scene/scripted_context.h"
#include "scene/stack.h"

namespace Lua {

Message::Message(::Scene::ScriptedContext& context, const std::string& stateKey)
    : InstanceAPI("Message", stateKey.c_str(), true), context_(context) {}

void Message::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex},
                        {"Send", &Send},
                        {"EncodeRect", &EncodeRect},
                        {"DecodeRect", &DecodeRect}});
}

// With first = 2, as Send passes it, the action is at index 2, the victim at 3, the value at 4,
// the text at 5 and useAutotext at 6. The last three may be missing or nil and then keep the
// defaults of SendArgs, so a text given alone is taken as an autotext key.
Message::SendArgs Message::ReadSendArgs(lua_State* L, int first) {
  SendArgs args;
  args.action = CheckString(L, first);
  args.victim = CheckString(L, first + 1);
  args.value = luaL_optnumber(L, first + 2, 0.0);
  if (!lua_isnoneornil(L, first + 3)) args.text = CheckString(L, first + 3);
  if (!lua_isnoneornil(L, first + 4)) args.useAutotext = CheckBool(L, first + 4);
  return args;
}

// Leaves the new table on top of the stack; each setfield at -2 pops the value pushed just before
// it.
void Message::PushActionContext(lua_State* L, const UI::ActionContext& action) {
  lua_createtable(L, 0, 6);
  SetStringField(L, action.GetVictim(), "victim");
  SetStringField(L, action.GetSender(), "sender");
  SetStringField(L, action.GetText(), "text");
  SetNumberField(L, action.GetValue(), "value");
  UI::Event::Push(L, action.GetCause());
  lua_setfield(L, -2, "cause");
  UI::Action::Push(L, action.GetType());
  lua_setfield(L, -2, "action");
}

UI::ActionContext Message::MakeSendAction(lua_State* L, const ::Scene::ContextHost& host, SendArgs args,
                                          const std::string& sender) {
  UI::Action::Type type = UI::Action::None;
  if (!UI::Action::Load(args.action.c_str(), type))
    RaiseError(L, Format("Action type '%s' invalid", args.action.c_str()));
  // An empty text skips the lookup, so actions without text need no key. A host without an
  // autotext callback counts as one that does not know the key.
  if (args.useAutotext && !args.text.empty()) {
    std::optional<std::string> text = host.autotext ? host.autotext(args.text) : std::nullopt;
    if (!text) RaiseError(L, Format("Autotext reference '%s' invalid", args.text.c_str()));
    args.text = std::move(*text);
  }
  const UI::Action action(UI::Event::EngineCommand, type, args.victim.c_str(), sender.c_str());
  return UI::ActionContext(action, args.value, args.text);
}

int Message::Send(lua_State* L) {
  CatchExcept(L, [&] {
    Message& self = *CheckApiObject<Message>(L, 1, kMetatable);
    const ::Scene::ContextHost& host = self.context_.GetHost();
    SendArgs args = ReadSendArgs(L, 2);
    std::string sender = self.context_.GetScriptName();
    if (sender == Stack::kUIScene) {
      // The player's UI speaks for the control whose event script runs.
      sender = host.topMessageSender ? host.topMessageSender() : std::string();
      if (sender.empty()) RaiseError(L, "Message sent from UI but it wasn't sent from a control");
    }
    const UI::ActionContext context = MakeSendAction(L, host, std::move(args), sender);
    // Without a takeAction callback the script gets false, the same answer as when no receiver
    // takes the action.
    PushBool(L, host.takeAction && host.takeAction(context));
  });
  return 1;
}

// The object check serves only to refuse a wrong self, as no state of the Message is used.
int Message::EncodeRect(lua_State* L) {
  CatchExcept(L, [&] {
    CheckApiObject<Message>(L, 1, kMetatable);
    PushNumber(L, UI::EncodeRect(CheckRectValue(L, 2)));
  });
  return 1;
}

int Message::DecodeRect(lua_State* L) {
  CatchExcept(L, [&] {
    CheckApiObject<Message>(L, 1, kMetatable);
    Rect::Push(L, UI::DecodeRect(luaL_checknumber(L, 2)));
  });
  return 1;
}

}  // namespace Lua
