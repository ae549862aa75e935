// Message boxes on a real display: each is also a line on stderr, a box never
// outlives the program, and a request to end the program ends it while a box
// is up.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_folder.h"
#include "virtual_display.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// This process's children other than `except`, running or not yet reaped.
std::vector<pid_t> Children(pid_t except) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = ReadFile(entry.path() / "stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    // "pid (name) state ppid ..."
    pid_t parent = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) != 2 || parent != ::getpid()) continue;
    const pid_t pid = std::stoi(stat);
    if (pid != except) children.push_back(pid);
  }
  return children;
}

// Children that are still running `timeout` after this call; those that end
// meanwhile are reaped.
std::vector<pid_t> ChildrenStillRunning(pid_t except, std::chrono::milliseconds timeout) {
  std::vector<pid_t> running;
  for (pid_t child : Children(except)) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (handle < 0) continue;
    pollfd ended{handle, POLLIN, 0};
    if (::poll(&ended, 1, static_cast<int>(timeout.count())) <= 0) {
      running.push_back(child);
      ::kill(child, SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    ::close(handle);
  }
  return running;
}

TEST(MessageBoxOnADisplay, ABoxIsALineOnStderrAndEndsWithTheProgram) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
  // Whatever the game leaves behind becomes this process's child, to be seen.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

  TempFolder home{"qv_box"};
  const fs::path game = home / "game";
  fs::copy(kDemo, game, fs::copy_options::recursive);
  // A loose script in the archive folder comes before the archive's own.
  { std::ofstream(game / "Ciftree" / "Boot_SC.lua") << "error('the lamp is out')\n"; }

  // HOME is writable, but the folder the player's data would go in cannot be
  // made, nor the one beside the program that the game falls back to.
  const fs::path noDataFolder = home / "a file";
  { std::ofstream(noDataFolder) << "not a folder"; }
  const fs::path plain = home / "plain";
  fs::copy(kDemo, plain, fs::copy_options::recursive);
  fs::remove_all(plain / "Save");
  { std::ofstream(plain / "Save") << "not a folder"; }

  struct Case {
    fs::path program;
    std::map<std::string, std::string> environment;
    const char* boxTitle;
    std::string stderrLine;  // written before the box comes up
    int signal;
    int endSignal;  // what the game's end shows
  } cases[] = {
      // The request is the box's answer: the program ends as asked.
      {game / "game", {}, "Fatal Error", "Boot_SC.lua:1: the lamp is out\n", SIGTERM, SIGTERM},
      {game / "game", {}, "Fatal Error", "Boot_SC.lua:1: the lamp is out\n", SIGINT, SIGINT},
      // Nothing runs in the program: the box must go by itself.
      {game / "game", {}, "Fatal Error", "Boot_SC.lua:1: the lamp is out\n", SIGKILL, SIGKILL},
      // A box the game would go on after.
      {plain / "game", {{"XDG_DATA_HOME", noDataFolder.string()}}, kTitle,
       "The Lantern Keeper: ERROR - Unable to open debug file " + (plain / "Save" / "Debug.LOG").string() +
           ": Not a directory.\n",
       SIGTERM, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.boxTitle) + ", " + strsignal(c.signal));
    std::map<std::string, std::string> environment = c.environment;
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["DISPLAY"] = display.Name();
    GameProcess run(c.program, home.Path(), environment);
    ASSERT_TRUE(display.WaitForMappedWindow(c.boxTitle, kTimeout)) << run.Stderr();
    EXPECT_TRUE(run.Stderr().ends_with(c.stderrLine)) << run.Stderr();

    run.SendSignal(c.signal);
    ASSERT_TRUE(run.WaitForExit(1s)) << "the program did not end within a second";
    EXPECT_EQ(run.EndSignal(), c.endSignal);
    EXPECT_TRUE(display.WaitForNoWindow(c.boxTitle, 1s)) << "the box outlived the program";
    EXPECT_EQ(ChildrenStillRunning(display.ServerPid(), 1s), std::vector<pid_t>{});
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
