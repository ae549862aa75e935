#include "script_world.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/engine_clock.h"
#include "base/errors.h"
#include "fuzz_support.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/os/clock.h"
#include "qvui/lua/lua_api.h"
#include "scene/scene_request.h"
#include "shell/app_load_save_host.h"
#include "shell/engine_app.h"
#include "shell/game_flow.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Lua instructions a script may run in all its states together, and how
// often the count is looked at.
constexpr long kInstructionBudget = 3'000'000;
constexpr int kHookEvery = 1000;
constexpr uint32_t kFrameMs = 33;

uint32_t g_now = 1000;
uint32_t Now() { return g_now; }

// The last fatal error of the running script; set once it ended the game.
struct FatalRecord {
  bool raised = false;
  std::string module, message;
};
FatalRecord g_fatal;
long g_instructions = 0;

[[noreturn]] void RecordFatal(const std::string& module, const std::string& message) {
  if (!g_fatal.raised) g_fatal = {true, module, message};
  throw FuzzFatal(module, message);
}

void CountInstructions(lua_State* L, lua_Debug*) {
  if (g_fatal.raised) luaL_error(L, "fuzz: the game has ended");
  g_instructions += kHookEvery;
  if (g_instructions > kInstructionBudget) luaL_error(L, "fuzz: instruction budget spent");
}

// "Fuzz": what every state of the world has besides the game's globals.
// `Fuzz:Check()` raises an error once the game has ended, so that a script's
// own pcall cannot carry on past a fatal error; `Fuzz:Collect()` collects
// garbage; every state counts its instructions from when it is made.
class FuzzGlobal final : public Lua::GlobalAPI {
 public:
  FuzzGlobal() : GlobalAPI("Fuzz") {}
  void PushMetatable(lua_State* L) override {
    lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, kHookEvery);
    if (luaL_newmetatable(L, "QV.Fuzz")) {
      lua_newtable(L);
      lua_pushcfunction(L, &Check);
      lua_setfield(L, -2, "Check");
      lua_pushcfunction(L, &Collect);
      lua_setfield(L, -2, "Collect");
      lua_setfield(L, -2, "__index");
    }
  }

 private:
  static int Check(lua_State* L) {
    if (g_fatal.raised) return luaL_error(L, "fuzz: the game has ended");
    return 0;
  }
  // A full collection now, as one may come at any allocation: the game's
  // scripts have no collectgarbage.
  static int Collect(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
  }
};

// The built sample game, where the scene scripts find its pictures, movies,
// sounds and scripts; the scene under test is written beside them.
const fs::path kDemo = QV_DEMO_DIR;

fs::path MakeGameFolder() {
  const fs::path folder = Scratch() / "game";
  fs::create_directories(folder / "Ciftree");
  for (const char* name : {"Video", "Sound", "KEEPER.DAT", "GULL.DAT"})
    fs::create_symlink(kDemo / name, folder / name);
  fs::create_symlink(kDemo / "Ciftree" / "CIFTREE.DAT", folder / "Ciftree" / "CIFTREE.DAT");
  for (const char* name : {"Riru.lua", "game.INI"}) fs::copy_file(kDemo / name, folder / name);
  return folder;
}

const fs::path& GameFolder() {
  static const fs::path folder = MakeGameFolder();
  return folder;
}

}  // namespace

struct ScriptWorld::Game {
  // Ends as the game's exit does: the scenes and the renderer's resources
  // first, then the managers.
  ~Game() { app.ExitInstance(); }
  FuzzGlobal fuzzGlobal;
  CEngineApp app;
};

// A picture drawn from a source and onto a rectangle of different sizes
// ("source and dest rectangles are not the same size") is the documented end
// of a script that gives an object such rectangles, which the dictionary's
// rectangles do at every turn: it is not told from one the engine's state
// made, and counts as the script's. The engine's own cases (a refused
// creation changing a picture or movie another object shows) are pinned by
// the scene objects' tests.
bool IsEngineStateFatal(const std::string& module, const std::string& message) {
  static const char* const kEngineFaults[] = {
      "Invalid GAMEFLOW.MinGameState",
  };
  for (const char* fault : kEngineFaults)
    if (message.find(fault) != std::string::npos) return true;
  return module == "PrimaryGameLoop";
}

ScriptWorld::ScriptWorld() {
  Setup();
  // A home of its own, no display for message boxes.
  const fs::path home = Scratch() / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  platform::SetMonotonicSourceForTesting(&Now);
}

ScriptWorld::~ScriptWorld() {
  game_.reset();
  platform::SetMonotonicSourceForTesting(nullptr);
}

void ScriptWorld::Boot() {
  ErrorReporting::SetFatalHandlerForTesting(&RecordFatal);
  g_fatal = {};
  g_instructions = 0;
  game_ = std::make_unique<Game>();
  CEngineApp& app = game_->app;
  app.settings.program = {GameFolder().string(), "game"};
  app.SilenceSound();
  app.CreateManagers();
  app.CreateGlobalScriptObjects();
  app.LoadTitleScript();
  if (!InitEngine(app)) Finding("the sample game's settings could not be read");
  // As the boot frame does, on the recording device instead of a window.
  platform::IntRect fullScreen = app.settings.forcedRect;
  app.d3d9->SetGameRect(true, app.settings.windowedRect, fullScreen);
  app.viewport->SetScreenRect(app.d3d9->GameRect());
  if (!app.sound->InitSoundSystem()) Finding("the null sound output did not start");
  if (!app.d3d9->Init([](std::string*) { return std::make_unique<platform::gfx::recording::RecordingDevice>(); },
                      true, *app.firstRegistry))
    Finding("the recording device did not start");
  app.gameFlow.focus = GAMEFLOW::FOCUS_RECEIVED;
  app.gameFlow.lastState = GAMEFLOW::BOOT_GAME;
  app.gameFlow.MinGameState = GAMEFLOW::MAIN;
  // The first script's new game; each script starts the next one's.
  MakeAppLoadSaveHost(app).startNewGame();
}

void ScriptWorld::Start() {
  if (game_) return;
  try {
    Boot();
  } catch (const FuzzFatal& fatal) {
    Finding(std::string("the sample game did not boot: ") + fatal.what());
  }
}

ScriptOutcome ScriptWorld::Run(const std::string& lua, int frames) {
  ScriptOutcome outcome;
  try {
    if (!game_) Boot();
    g_instructions = 0;
    CEngineApp& app = game_->app;
    // The device's record of calls is for tests to read: left to grow, it
    // would fill the memory over a long run.
    if (auto* device = dynamic_cast<platform::gfx::recording::RecordingDevice*>(app.d3d9->Device()))
      device->ClearCalls();
    std::ofstream(GameFolder() / "Ciftree" / "FuzzScene.lua", std::ios::binary | std::ios::trunc) << lua;
    app.stack->ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("FuzzScene", 0));
    g_instructions = 0;
    for (int frame = 0; frame < frames && !g_fatal.raised; ++frame) {
      g_now += kFrameMs;
      PrimaryGameLoop(app);
    }
    // What the script left behind (streams, panels, the UI) meets a new
    // game now, as the player's "new game" starts it, and the next script
    // begins in that game.
    if (!g_fatal.raised) MakeAppLoadSaveHost(app).startNewGame();
  } catch (const FuzzFatal&) {
    // Recorded by RecordFatal.
  }
  if (!g_fatal.raised) return outcome;
  outcome = {true, g_fatal.module, g_fatal.message};
  if (IsEngineStateFatal(outcome.fatalModule, outcome.fatalMessage))
    Finding("a fatal error of the engine's own making: " + outcome.fatalModule + ": " + outcome.fatalMessage);
  // The game has ended: the next script gets a new one.
  game_.reset();
  g_fatal = {};
  return outcome;
}

}  // namespace fuzz
