#pragma once
// The sample game running without a window, for scene scripts from outside:
// the application's managers and global script objects, its boot scripts,
// players and UI scene, the renderer on the recording device and the sound
// on an output that never plays, with the engine clock moved by hand. Each
// script runs as the main stream's scene of a new game for a number of
// frames, then starts a new game over what it left, which the next script
// runs in: one new game per script.
//
// A fatal error is an end the engine chose; the world is then given up and
// booted anew for the next script. The fatal errors that come from the
// engine's own state rather than the script's mistake are findings.
//
// Every state the world makes counts its Lua instructions: past a budget a
// script raises errors instead of running on, so a script cannot hang.

#include <memory>
#include <string>

namespace fuzz {

struct ScriptOutcome {
  bool fatal = false;
  std::string fatalModule;
  std::string fatalMessage;
};

class ScriptWorld {
 public:
  ScriptWorld();
  ~ScriptWorld();
  ScriptWorld(const ScriptWorld&) = delete;
  ScriptWorld& operator=(const ScriptWorld&) = delete;

  // Boots the game now, when it is not running, instead of with the next
  // script: its one-time costs then fall outside any script's time.
  void Start();

  // Runs `lua` as the scene "FuzzScene" for `frames` frames of 1/30 second,
  // then starts a new game over what it left.
  // A finding (a fatal error of the engine's own making) aborts.
  ScriptOutcome Run(const std::string& lua, int frames);

 private:
  struct Game;
  void Boot();
  std::unique_ptr<Game> game_;
};

// The fatal errors whose cause is the engine's own state: never a script's
// expected end.
bool IsEngineStateFatal(const std::string& module, const std::string& message);

}  // namespace fuzz
