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

// Watches get ids; their texts are shown nowhere.
class ConsoleController {
 public:
  bool IsWatchDialogShown() const { return false; }
  void ShowWatchDialog() {}
  void HideWatchDialog() {}
  int32_t AddWatch() { return ++lastWatch_; }
  void DeleteWatch(int32_t) {}
  void SetWatchText(int32_t, const std::string&) {}

 private:
  int32_t lastWatch_ = 0;
};

}  // namespace standin
