/*
 * Runs a private Xvfb server as a child process and watches its windows over one Xlib connection.
 * The constructor forks the server, reads the display number it chose from a pipe, and only then
 * connects. If a step fails, display_ stays null, and the window queries use it unchecked, so Ok()
 * comes first. The waits look at the window tree, then sleep on the connection until events give a
 * reason to look again.
 */
#include "virtual_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using Clock = std::chrono::steady_clock;

namespace {

bool Titled(Display* display, Window window, const std::string& title) {
  XTextProperty name{};
  if (!XGetWMName(display, window, &name) || !name.value) return false;
  const bool same = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title;
  XFree(name.value);
  return same;
}

// The window titled `title` in the tree under `parent`; 0 when there is none.
Window FindTitled(Display* display, Window parent, const std::string& title) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  // Depth first: a child's whole subtree is searched before its next sibling.
  for (unsigned i = 0; i < count && !found; ++i)
    found = Titled(display, children[i], title) ? children[i] : FindTitled(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// Read until Xvfb writes its display number and a line break.
std::string ReadLine(int fd, Clock::time_point deadline) {
  std::string line;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    // The time left is worked out anew for each byte, so a slow writer cannot stretch the wait
    // past the deadline. A timeout or end of file drops a partial line and returns an empty
    // string.
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return {};
    char c = 0;
    if (::read(fd, &c, 1) != 1) return {};
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int numberPipe[2];
  if (::pipe(numberPipe) != 0) return;
  server_ = ::fork();
  if (server_ == 0) {
    ::close(numberPipe[0]);
    // The write end stays open across exec, so its number can be handed over as text.
    const std::string fd = std::to_string(numberPipe[1]);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(numberPipe[1]);
  if (server_ < 0) {
    ::close(numberPipe[0]);
    return;
  }
  // The parent's write end is closed by now, so a server that fails to start ends this read at
  // once instead of using up the 30 seconds.
  const std::string number = ReadLine(numberPipe[0], Clock::now() + std::chrono::seconds(30));
  ::close(numberPipe[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  // Windows come and go while they are looked at: a request about one that
  // has just gone is an error to ignore, not a reason to end the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  display_ = XOpenDisplay(name_.c_str());
  if (display_) XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
}

VirtualDisplay::~VirtualDisplay() {
  // Closed while the server still runs, since closing talks to it and Xlib ends the process when a
  // connection is lost.
  if (display_) XCloseDisplay(display_);
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
}

bool VirtualDisplay::HasWindow(const std::string& title) {
  Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // A window that is gone or unmapped is skipped, so hiding a window satisfies WaitForNoWindow
    // as well as destroying it.
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    found = Titled(display_, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

std::optional<std::pair<int, int>> VirtualDisplay::ClientOrigin(const std::string& title) {
  const Window root = DefaultRootWindow(display_);
  const Window window = FindTitled(display_, root, title);
  XWindowAttributes attributes;
  if (!window || !XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // Maps the window's own corner to the root: a client at (4, 24) in a borderless frame at (100,
  // 80) gives (104, 104).
  if (!XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child)) return std::nullopt;
  return std::pair{x, y};
}

bool VirtualDisplay::WaitForEvents(Clock::time_point deadline) {
  XFlush(display_);
  // Earlier queries may already have moved events from the socket into Xlib's queue, where poll
  // would not see them.
  while (!XPending(display_)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{ConnectionNumber(display_), POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
  }
  // The events only wake the caller, which queries the tree again, so their contents are dropped.
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
  }
  return true;
}

bool VirtualDisplay::WaitForMappedWindow(const std::string& title, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Checked after each batch of events: a window's name may come after its mapping.
  while (!HasWindow(title))
    if (!WaitForEvents(deadline)) return HasWindow(title);
  return true;
}

bool VirtualDisplay::WaitForNoWindow(const std::string& title, std::chrono::milliseconds timeout) {
  // A title that has not appeared yet counts as gone, so wait for its mapping first.
  const Clock::time_point deadline = Clock::now() + timeout;
  while (HasWindow(title))
    if (!WaitForEvents(deadline)) return !HasWindow(title);
  return true;
}
