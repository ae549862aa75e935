/*
 * Finds openbox on PATH, runs it as a child process on a given X display and ends it with the
 * object. The constructor watches the root window's properties until the child announces itself or
 * time runs out; the destructor stops the child whether or not it became ready.
 */
#include "window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kProgram = "openbox";

// Whether a window manager has announced itself on the screen's root (the
// window it names in _NET_SUPPORTING_WM_CHECK).
bool Managed(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success, with type None and count 0, so the type and count
  // decide.
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

}  // namespace

bool WindowManager::Installed() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((std::filesystem::path(folder) / kProgram).c_str(), X_OK) == 0) return true;
  return false;
}

WindowManager::WindowManager(const std::string& display, std::chrono::milliseconds timeout) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return;
  // Selected and synced before the fork, so that an announcement made right after the start still
  // arrives as an event.
  XSelectInput(connection, DefaultRootWindow(connection), PropertyChangeMask);
  XSync(connection, False);
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::execlp(kProgram, kProgram, "--sm-disable", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Each change of the root's properties is a chance that it has announced itself.
  const Clock::time_point deadline = Clock::now() + timeout;
  while (pid_ > 0 && !(ready_ = Managed(connection))) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{ConnectionNumber(connection), POLLIN, 0};
    // Managed's round trip may already have moved events from the socket into Xlib's queue, where
    // poll can't see them, so XPending is asked first.
    if (!XPending(connection) && (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0)) break;
    while (XPending(connection)) {
      XEvent event;
      XNextEvent(connection, &event);
    }
  }
  XCloseDisplay(connection);
}

WindowManager::~WindowManager() {
  // No child was started: kill would take -1 as every process it may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}
