#include "platform/os/message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/os/codepage.h"

namespace platform {
namespace {

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The signals that ask the program to end. While a box is up they end it,
// box and all: nothing else would read them.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the program waiting for its box.
int g_endSignalPipe = -1;

void OnEndSignal(int signal) {
  const int saved = errno;
  const char number = static_cast<char>(signal);
  [[maybe_unused]] ssize_t written = ::write(g_endSignalPipe, &number, 1);
  errno = saved;
}

// In the box's process, which leads a process group of its own: ends the
// group, so that any process the box library forked off ends with it.
void EndBoxGroup(int) { ::kill(0, SIGKILL); }

[[noreturn]] void RunBox(pid_t program, Uint32 flags, const std::string& title, const std::string& text) {
  ::setpgid(0, 0);
  struct sigaction end{};
  end.sa_handler = &EndBoxGroup;
  for (int signal : kEndSignals) ::sigaction(signal, &end, nullptr);
  // The program's end, even by SIGKILL, ends the box.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != program) EndBoxGroup(0);
  const int shown = SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr);
  ::_exit(shown == 0 ? 0 : 1);
}

// Shows the box in a child process and waits for it. An end signal that
// comes meanwhile ends the box, then the program, by that signal.
bool ShowBoxInChild(Uint32 flags, const std::string& title, const std::string& text) {
  int endPipe[2], donePipe[2];
  if (::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (::pipe2(donePipe, O_CLOEXEC) != 0) {
    ::close(endPipe[0]);
    ::close(endPipe[1]);
    return false;
  }
  g_endSignalPipe = endPipe[1];
  struct sigaction onEnd{}, previous[std::size(kEndSignals)];
  onEnd.sa_handler = &OnEndSignal;
  sigemptyset(&onEnd.sa_mask);
  for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &onEnd, &previous[i]);

  const pid_t program = ::getpid();
  const pid_t box = ::fork();
  if (box == 0) {
    // The write end stays open in the box (and whatever it forks) until it ends.
    ::fcntl(donePipe[1], F_SETFD, 0);
    RunBox(program, flags, title, text);
  }
  ::close(donePipe[1]);
  if (box > 0) ::setpgid(box, box);  // so that the group exists before it may be ended

  int endSignal = 0;
  bool shown = false;
  if (box > 0) {
    pollfd waits[2] = {{donePipe[0], POLLIN, 0}, {endPipe[0], POLLIN, 0}};
    for (;;) {
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      char number = 0;
      if (waits[1].revents && ::read(endPipe[0], &number, 1) == 1) {
        endSignal = number;
        ::kill(-box, SIGKILL);
        break;
      }
      if (waits[0].revents) break;
    }
    int status = 0;
    while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    shown = endSignal == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &previous[i], nullptr);
  g_endSignalPipe = -1;
  ::close(endPipe[0]);
  ::close(endPipe[1]);
  ::close(donePipe[0]);
  if (endSignal != 0) {
    // The signal is the box's answer, and the program ends as it asks.
    ::signal(endSignal, SIG_DFL);
    ::raise(endSignal);
    ::_exit(128 + endSignal);
  }
  return shown;
}

}  // namespace

std::string SingleLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      if (i + 1 < text.size()) out += " | ";
      continue;
    }
    out += text[i];
  }
  return out;
}

void PrintErrorLine(const std::string& text) {
  std::fprintf(stderr, "%s\n", Cp1252ToUtf8(SingleLine(PrintableText(text, "\r\n"))).c_str());
  std::fflush(stderr);
}

bool ShowMessageBoxOnDisplay(const std::string& title, const std::string& text, MessageBoxIcon icon) {
  if (!HasDisplay()) return false;
  Uint32 flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                   : SDL_MESSAGEBOX_INFORMATION;
  return ShowBoxInChild(flags, Cp1252ToUtf8(PrintableText(title)), Cp1252ToUtf8(PrintableText(text, "\r\n")));
}

void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon) {
  // The line comes first, so that it is there whatever becomes of the box.
  PrintErrorLine(title + ": " + text);
  ShowMessageBoxOnDisplay(title, text, icon);
}

}  // namespace platform
