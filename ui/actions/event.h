#pragma once
// The events that cause actions, with their script names.

#include <cstdint>

struct lua_State;

namespace UI::Event {

enum Type : int32_t {
  Default = -1,
  DialogLayoutChanged = 0,
  ButtonClicked = 1,
  ComboboxSelectionChanged = 2,
  RadioButtonChanged = 3,
  CheckboxChecked = 4,
  CheckboxUnchecked = 5,
  SliderValueChanged = 6,
  SliderReleased = 7,
  EditboxString = 8,
  EditboxChange = 9,
  ListboxItemDblClick = 10,
  ListboxSelection = 11,
  MouseEnter = 12,
  MouseLeave = 13,
  MouseSetHot = 14,
  ScrollBarValueChanged = 15,
  ShowObject = 16,
  HideObject = 17,
  LoadObject = 18,
  EnableObject = 19,
  DisableObject = 20,
  SetLocation = 30,
  ListboxSelectionEnd = 99,
  // Commands the engine sends into the UI, and the replay of a saved UI:
  // scripts cannot name these two.
  EngineCommand = 100,
  LoadGame = 101,
};

// Pushes the script name ("buttonClicked"); nil for a number without a name.
void Push(lua_State* L, const Type& type);

// Looks a key up without regard to case ("SHOWOBJECT" and "show" both give
// ShowObject). False, with `out` untouched, when the name is unknown.
bool Load(const char* name, Type& out);

}  // namespace UI::Event
