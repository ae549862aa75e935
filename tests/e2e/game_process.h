#pragma once
// The built game run as a player starts it: a child process with its own
// home folder, the dummy video and audio drivers, and its stderr and stdout kept.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The sample game as the build lays it out, and how long a test waits for it
// (generous: sanitizer builds start slowly; a passing run takes far less).
inline const std::filesystem::path kDemo = std::filesystem::path(QV_BINARY_DIR) / "demo";
inline constexpr const char* kTitle = "The Lantern Keeper";
inline constexpr std::chrono::seconds kTimeout{60};

class GameProcess {
 public:
  // Starts `program` with HOME = `home` and XDG_DATA_HOME = `home`/data;
  // `environment` adds or replaces variables.
  GameProcess(const std::filesystem::path& program, const std::filesystem::path& home,
              const std::map<std::string, std::string>& environment = {},
              const std::vector<std::string>& arguments = {});
  // A process still running is killed.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // What a desktop sends a program it asks to end (SIGTERM).
  void RequestTermination();
  void SendSignal(int signal);
  // Waits for the end; false, with the process killed, after `timeout`.
  bool WaitForExit(std::chrono::milliseconds timeout);

  // After WaitForExit: the exit code, or -1 when a signal ended it.
  int ExitCode() const { return exitCode_; }
  // After WaitForExit: the signal that ended it, or 0.
  int EndSignal() const { return endSignal_; }
  std::string Stderr() const;
  std::string Stdout() const;

 private:
  pid_t pid_ = -1;
  int pidFd_ = -1;  // readable once the child has ended
  int exitCode_ = -1;
  int endSignal_ = 0;
  std::filesystem::path stderrPath_;
  std::filesystem::path stdoutPath_;
  static inline int started_ = 0;  // names each child's stderr file
};

// Waits until `file` contains `text`, waking whenever something in the
// file's folder (which must exist) changes. False after `timeout`.
bool WaitForText(const std::filesystem::path& file, const std::string& text, std::chrono::milliseconds timeout);

std::string ReadFile(const std::filesystem::path& file);

// After GameProcess::WaitForExit: whether the game ended with exit code 0
// and wrote nothing to stderr; the failure says what it did instead.
::testing::AssertionResult EndedCleanly(const GameProcess& game);

// The sample game's debug log as a run with `home` (given to GameProcess)
// left it.
std::string DemoLog(const std::filesystem::path& home);

// Whether each of `markers` is in `log` after the one before it; the
// failure names the first one missing or out of order, and shows the log.
::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& markers);

// Writes the game's settings file (game.INI) from `gameFolder` into
// `folder` (made as needed; it may be `gameFolder` itself) with each change's
// first text replaced by its second. False when the file cannot be read or
// written, or a text to replace is not in it.
bool WriteGameSettings(const std::filesystem::path& gameFolder, const std::filesystem::path& folder,
                       const std::vector<std::pair<std::string, std::string>>& changes);
