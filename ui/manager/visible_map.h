#pragma once
// What a saved game keeps of the UI: for each panel or control whose shown
// or enabled state differs from the state it was loaded with, the actions
// that bring a freshly loaded UI back to it.

#include <cstdint>

#include "qvui/actions/action.h"

namespace UI {

// The recording map the caller of SaveState supplies; it decides how two
// records of one name combine.
class VisibleMap {
 public:
  virtual ~VisibleMap() = default;
  virtual void Set(const char* name, Action::Type type) = 0;
  virtual int Size() const = 0;
  virtual bool IsEmpty() const = 0;
};

// The state an object was loaded with.
enum class InitialState : int32_t { Normal = 0, Disabled = 1, Hidden = 2 };

// Records under `name` what differs from `initial`: for a normal or disabled
// object the enabled record comes before the hidden one, for a hidden object
// "show" before "disable". Unknown initial states record nothing.
void RecordVisibleState(VisibleMap& map, const char* name, int32_t initial, bool visible, bool enabled);

}  // namespace UI
