#pragma once
// A window manager (openbox) on a test's own X server: it frames, places
// and closes windows as a player's desktop does.

#include <sys/types.h>

#include <chrono>
#include <string>

class WindowManager {
 public:
  // Whether the window manager's program is installed (tools/deps installs it).
  static bool Installed();

  // Starts it on `display` (":N"); Ok() once it manages that screen, which
  // is waited for up to `timeout`.
  WindowManager(const std::string& display, std::chrono::milliseconds timeout);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool Ok() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};
