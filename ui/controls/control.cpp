/*
 * Holds what the controls have in common: reading the shared keys of a script table, answering the
 * show, enable and flash actions, and passing events to a script's "onEvent" function. LoadCommon
 * fills the name, place and element 0, and keeps the function in the Lua registry under this
 * object; hasOnEvent_ records that it is there. CallOnEvent later looks it up, and ReleaseScript
 * gives it up. Bad fields are reported by throwing std::runtime_error, whereas an error inside the
 * script's function becomes a warning.
 */
#include "qvui/controls/control.h"

#include <strings.h>

#include <stdexcept>

#include "qvui/dialog/dialog.h"
#include "qvui/lua/checked_call.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_rect.h"

namespace UI {

namespace {
constexpr const char* kOnEvent = "onEvent";

// A rectangle the control draws from or at must be one drawing can use.
void RequireDrawable(const platform::IntRect& rect, const std::string& field) {
  if (std::string error = Lua::DrawnRectError(rect, field); !error.empty()) throw std::runtime_error(error);
}

// The element of the table at index with the picture and source of `field`;
// an element without a cache holds no picture.
std::unique_ptr<DXResource> LoadElement(DXResourceCache* cache, lua_State* L, int index, const std::string& image,
                                        const platform::IntRect& source) {
  if (cache) return DXResource::LoadFromLua(*cache, L, index, image, source);
  auto element = std::make_unique<DXResource>();
  element->image = image;
  element->source = source;
  return element;
}

// t[field] at index: absent gives false; a table with "ovl" and "source"
// fills image and source; anything else is an error. `index` is absolute.
bool ReadOverlay(lua_State* L, int index, const char* field, std::string& image, platform::IntRect& source) {
  lua_getfield(L, index, field);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  bool ok = false;
  if (lua_istable(L, -1)) {
    ok = Lua::GetStringField(L, "ovl", image, -1);
    // The call stands before "&& ok" so that "source" is read even when "ovl" was not.
    ok = Lua::GetRectField(L, "source", source, -1) && ok;
  }
  // Popped before the throw below, so a failed load leaves no overlay value on the stack.
  lua_pop(L, 1);
  if (!ok) throw std::runtime_error(std::string(field) + " field must be a table with 'ovl' and 'source' fields");
  RequireDrawable(source, std::string(field) + ".source");
  return true;
}
}  // namespace

void Control::ReleaseScript(lua_State* L) {
  if (L && hasOnEvent_) Lua::ReleaseObjectTable(L, this);
  // Cleared even when L is null; from then on CallOnEvent returns at once without a registry
  // lookup.
  hasOnEvent_ = false;
}

bool Control::TakeAction(const ActionContext& context) {
  // Names match without regard to case, so "OK" reaches a control named "Ok". False can mean
  // another victim or an action this control does not handle.
  if (strcasecmp(context.GetVictim(), name_.c_str()) != 0) return false;
  return HandleAction(context);
}

bool Control::GetEventData(Event::Type, double&, std::string&) { return false; }

bool Control::HandleAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::Show: SetVisible(true); return true;
    case Action::Hide: SetVisible(false); return true;
    case Action::ToggleHidden: SetVisible(!GetVisible()); return true;
    case Action::Enable: SetEnabled(true); return true;
    case Action::Disable: SetEnabled(false); return true;
    case Action::ToggleDisabled: SetEnabled(!GetEnabled()); return true;
    case Action::BeginFlash: SetFlash(true, context.GetValue()); return true;
    case Action::EndFlash: SetFlash(false, 0.0); return true;
    default: return false;
  }
}

Control::InitialState Control::ReadInitialState(lua_State* L, int index) {
  std::string word;
  // A missing key means Normal, but a word outside the three is an error and does not fall back to
  // it.
  if (!Lua::GetStringField(L, "initialState", word, index)) return Normal;
  if (strcasecmp(word.c_str(), "normal") == 0) return Normal;
  if (strcasecmp(word.c_str(), "disabled") == 0) return Disabled;
  if (strcasecmp(word.c_str(), "hidden") == 0) return Hidden;
  throw std::runtime_error("Panel's initialState must be \"normal\", \"disabled\" or \"hidden\"");
}

void Control::LoadName(lua_State* L, int index) {
  std::string name;
  if (!Lua::GetStringField(L, "name", name, index)) throw std::runtime_error("Every control must have a name");
  name_ = std::move(name);
}

bool Control::LoadCommon(lua_State* L, int index) {
  if (index < 0) index = lua_gettop(L) + 1 + index;
  initialState_ = ReadInitialState(L, index);
  if (initialState_ == Disabled) SetEnabled(false);
  if (initialState_ == Hidden) SetVisible(false);
  // Must come before the "text" key is handled, because the stored action below carries name_ as
  // its sender.
  LoadName(L, index);
  Lua::GetRectField(L, "onScreen", onScreen_, index);
  RequireDrawable(onScreen_, "onScreen");
  std::string key;
  // The text is not set here. The key goes into a stored GetText action with LoadObject as its
  // cause.
  if (Lua::GetStringField(L, "text", key, index))
    AddStoredAction(ActionContext(Action(Event::LoadObject, Action::GetText, "Engine_Autotext", name_.c_str()), 0.0,
                                  key));
  Lua::GetStringField(L, "tooltipText", tooltipText_, index);

  std::string image;
  platform::IntRect source;
  // The result is ignored on purpose of the layout: without "overlay" the element is still made,
  // with no picture, so the face keeps its place at index 0.
  ReadOverlay(L, index, "overlay", image, source);
  // Inserted at the front, so the face is element 0 even if other elements were added earlier.
  elements_.insert(elements_.begin(), LoadElement(Resources(), L, index, image, source));

  lua_getfield(L, index, kOnEvent);
  if (lua_isfunction(L, -1)) {
    // Kept in the registry, which every thread of the state shares.
    Lua::SetObjectField(L, kOnEvent, this);
    hasOnEvent_ = true;
  } else {
    // The type has to be read before the pop. A missing "onEvent" is fine; a value that is neither
    // nil nor a function is an error.
    const bool absent = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!absent) throw std::runtime_error("onEvent field must be a function");
  }

  SetLocation(onScreen_.left, onScreen_.top);
  // Comes after element 0 is in place, since an override such as the check box's reads that
  // element's source size and font.
  UpdateRects();
  SetSize(onScreen_.Width(), onScreen_.Height());
  return true;
}

void Control::LoadOverlay(lua_State* L, int index, const char* field) {
  if (index < 0) index = lua_gettop(L) + 1 + index;
  std::string image;
  platform::IntRect source;
  ReadOverlay(L, index, field, image, source);
  std::unique_ptr<DXResource> element = LoadElement(Resources(), L, index, image, source);
  // The element was loaded from the whole control's table, whose state colours belong to the face;
  // fresh sets keep them off this picture and its text.
  element->imageColors = QVUIColorSet();
  element->fontColors = QVUIColorSet();
  elements_.push_back(std::move(element));
}

bool Control::CallOnEvent(Event::Type event, double value, const std::string& text, lua_State* L) {
  if (!hasOnEvent_ || !L) return false;
  // The remembered height is restored on the later exits, so the caller's stack is unchanged
  // whether the call works, fails or finds no function.
  const int top = lua_gettop(L);
  Lua::GetObjectField(L, kOnEvent, this);
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  // A button's click therefore reaches the script as "default", since Button names ButtonClicked
  // as its default event.
  if (event == GetDefaultEvent())
    lua_pushstring(L, "default");
  else
    Event::Push(L, event);
  lua_pushnumber(L, value);
  // Passed with its length, so a zero byte inside the text does not cut it short.
  lua_pushlstring(L, text.data(), text.size());
  if (Lua::PCallWithResult(L, 3, Lua::kAnyResult, "onEvent") != 0) {
    // The message is copied out before lua_settop drops the error value from the stack.
    const std::string message = "Error calling Control onEvent function: " + Lua::ErrorText(L);
    lua_settop(L, top);
    Lua::Warn("Control", message.c_str());
    return false;
  }
  // Lua's truth rule applies: nil and false give false, while 0 and an empty string count as true.
  const bool result = lua_toboolean(L, -1) != 0;
  lua_settop(L, top);
  return result;
}

void Control::AddAction(Event::Type cause, Action::Type type, const char* victim, const char* sender) {
  AddStoredAction(ActionContext(Action(cause, type, victim, sender)));
}

}  // namespace UI
