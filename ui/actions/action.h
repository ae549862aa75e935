#pragma once
// One message between controls, panels, scene scripts and the engine: a
// request to a named object (the victim), with its sender and the event that
// caused it.

#include <cstdint>
#include <string>

#include "qvui/actions/event.h"

struct lua_State;

namespace UI {

class Action {
 public:
  // What the victim is to do. 4 and 14 are unused numbers without names.
  enum Type : int32_t {
    None = 0,
    Show = 1,
    Hide = 2,
    ToggleHidden = 3,
    Expand = 5,
    Collapse = 6,
    ToggleCollapsed = 7,
    Enable = 8,
    Disable = 9,
    ToggleDisabled = 10,
    AddText = 11,
    SetText = 12,
    SetValue = 13,
    SetImage = 15,
    BeginFlash = 16,
    EndFlash = 17,
    GetValue = 30,
    GetText = 31,
    ShowItem = 40,
    HideItem = 41,
    CycleFocus = 42,
    SetLocation = 50,
  };

  // Cause Default, type None, empty names.
  Action() = default;
  // A null name is taken as empty.
  Action(Event::Type cause, Type type, const char* victim, const char* sender);

  // Sets type and names; the cause goes back to Default.
  void Init(Type type, const char* victim, const char* sender);

  Event::Type GetCause() const { return cause_; }
  Type GetType() const { return type_; }
  const char* GetVictim() const { return victim_.c_str(); }
  const char* GetSender() const { return sender_.c_str(); }

  // Pushes the script name ("toggleHidden"); nil for a number without a name.
  static void Push(lua_State* L, const Type& type);
  // Looks the key up without regard to case. False, with `out` untouched,
  // when the name is unknown.
  static bool Load(const char* name, Type& out);

 private:
  Event::Type cause_ = Event::Default;
  Type type_ = None;
  std::string victim_;
  std::string sender_;
};

}  // namespace UI
