#pragma once
// An X server of a test's own (Xvfb, no window manager) and a connection to
// it that reports the top-level windows programs map and destroy on it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

struct _XDisplay;

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display; Ok() says whether it runs.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ok() const { return display_ != nullptr; }
  // The DISPLAY value for programs that should use it (":N").
  const std::string& Name() const { return name_; }
  pid_t ServerPid() const { return server_; }

  // Waits until a top-level window titled `title` is mapped; false after `timeout`.
  bool WaitForMappedWindow(const std::string& title, std::chrono::milliseconds timeout);
  // Waits until no window titled `title` exists any more; false after `timeout`.
  bool WaitForNoWindow(const std::string& title, std::chrono::milliseconds timeout);
  // Where on the screen the client area of the viewable window titled
  // `title` begins, at any depth (a window manager puts it in a frame of its
  // own); nothing when there is none.
  std::optional<std::pair<int, int>> ClientOrigin(const std::string& title);

 private:
  bool HasWindow(const std::string& title);
  // Handles pending events; false when none came before `deadline`.
  bool WaitForEvents(std::chrono::steady_clock::time_point deadline);

  pid_t server_ = -1;
  std::string name_;
  _XDisplay* display_ = nullptr;
};
