/*
 * Runs a program as a child with a controlled environment and lets a test wait for its end, its
 * output or a line in a log. The constructor builds the variables and arguments, redirects the
 * output to files under the home folder, then forks and opens a pidfd. WaitForExit polls that
 * descriptor and reaps the child, which fills in the exit code and signal that EndedCleanly reads.
 * A positive pid_ means a child not yet reaped, and signals are sent only then.
 */
#include "game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/os/files.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Clamped at 0, because a negative timeout would make poll wait without end.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// A file that cannot be opened gives an empty string, so WaitForText can ask for a log before it
// exists.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

::testing::AssertionResult EndedCleanly(const GameProcess& game) {
  // A game that WaitForExit had to kill fails here too, as its exit code stays -1.
  const std::string error = game.Stderr();
  if (game.ExitCode() == 0 && error.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exit code " << game.ExitCode() << ", signal " << game.EndSignal()
                                       << ", stderr:\n" << error;
}

std::string DemoLog(const fs::path& home) { return ReadFile(home / "data" / kTitle / "Debug.LOG"); }

::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& markers) {
  size_t at = 0;
  for (const std::string& marker : markers) {
    const size_t found = log.find(marker, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << marker << "\nlog:\n" << log;
    // The search resumes past the match, so a marker listed twice must occur twice: "ab", "ab" in
    // "abab" matches at 0, then at 2.
    at = found + marker.size();
  }
  return ::testing::AssertionSuccess();
}

GameProcess::GameProcess(const fs::path& program, const fs::path& home,
                         const std::map<std::string, std::string>& environment,
                         const std::vector<std::string>& arguments)
    : stderrPath_(home / ("stderr-" + std::to_string(++started_) + ".txt")),
      stdoutPath_(home / ("stdout-" + std::to_string(started_) + ".txt")) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  variables["HOME"] = home.string();
  variables["XDG_DATA_HOME"] = (home / "data").string();
  variables["SDL_VIDEODRIVER"] = "dummy";
  variables["SDL_AUDIODRIVER"] = "dummy";
  // Values set in the tester's own shell must not steer the game; a test passes its own through
  // `environment`, applied last so that it wins over everything above.
  variables.erase("QV_MAX_FRAMES");
  variables.erase("QV_INPUT");
  for (const auto& [name, value] : environment) variables[name] = value;

  std::vector<std::string> envText, argText{program.string()};
  for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
  argText.insert(argText.end(), arguments.begin(), arguments.end());
  std::vector<char*> envp, argv;
  // Pointers are taken only once both string vectors are complete, since growing them could move
  // the text.
  for (std::string& s : envText) envp.push_back(s.data());
  for (std::string& s : argText) argv.push_back(s.data());
  envp.push_back(nullptr);
  argv.push_back(nullptr);

  // Close-on-exec drops these descriptors in the game, while the dup2 copies on 0, 1 and 2 stay
  // open.
  int errFd = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int outFd = ::open(stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (errFd < 0 || outFd < 0 || nullFd < 0) throw std::runtime_error("cannot open the child's output files");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::chdir(home.c_str());  // the game must find its data beside itself, not in the working folder
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(errFd);
  ::close(outFd);
  ::close(nullFd);
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // Unlike waitpid, poll on a pidfd can wait with a timeout. A child that has already ended still
  // holds its pid until reaped.
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd_ < 0) throw std::runtime_error("pidfd_open failed");
}

GameProcess::~GameProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (pidFd_ >= 0) ::close(pidFd_);
}

void GameProcess::RequestTermination() { SendSignal(SIGTERM); }

void GameProcess::SendSignal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

bool GameProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return true;
  pollfd ended{pidFd_, POLLIN, 0};
  if (::poll(&ended, 1, static_cast<int>(timeout.count())) <= 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return false;
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Forgotten once reaped: the system may give the number to another process, which SendSignal or
  // the destructor would then hit.
  pid_ = -1;
  // A child ended by SIGKILL gives exit code -1 and signal 9; a failed execve gives 127 and signal
  // 0.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  endSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

std::string GameProcess::Stderr() const { return ReadFile(stderrPath_); }

std::string GameProcess::Stdout() const { return ReadFile(stdoutPath_); }

bool WaitForText(const fs::path& file, const std::string& text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Non-blocking, so that the draining read below returns when the queue is empty.
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return false;
  ::inotify_add_watch(watch, file.parent_path().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  bool found = false;
  for (;;) {
    // Checked after the watch exists, so that no change is missed.
    if (ReadFile(file).find(text) != std::string::npos) {
      found = true;
      break;
    }
    pollfd changed{watch, POLLIN, 0};
    if (::poll(&changed, 1, RemainingMs(deadline)) <= 0) break;
    char events[4096];
    // Events left unread would make the next poll return at once.
    while (::read(watch, events, sizeof events) > 0) {
    }
  }
  ::close(watch);
  return found;
}

bool WriteGameSettings(const fs::path& gameFolder, const fs::path& folder,
                       const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string settings;
  if (!platform::ReadWholeFile((gameFolder / "game.INI").string(), settings)) return false;
  for (const auto& [from, to] : changes) {
    // Changes apply in turn, each to the first match in the text the earlier ones left. A missing
    // text returns before anything is written.
    const size_t at = settings.find(from);
    if (at == std::string::npos) return false;
    settings.replace(at, from.size(), to);
  }
  std::error_code error;
  fs::create_directories(folder, error);
  return !error && platform::ReplaceFileAtomically((folder / "game.INI").string(), settings);
}
