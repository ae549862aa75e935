#pragma once
// Stand-ins for the managers that are not built yet. Each keeps its slot in
// the application object with only the operations that start-up, the frame
// step and the exit call, doing nothing or the least the game flow needs.
// The real manager replaces its stand-in, slot by slot.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace standin {

class CheatDialogController {
 public:
  bool IsOpen() const { return false; }
  void Open() {}
  void Close() {}
  void UpdateFrozen() {}
  void OpenLoader() {}
};

}  // namespace standin
