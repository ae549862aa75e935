#pragma once
// Scenes as the game runs them, for tests: a scene stack over scripted
// contexts whose scene files are loose files the test writes (or entries of
// an archive), on an engine clock the test moves, with a save/load manager,
// the debug log open, the global objects scenes use, and a recording host:
// the receivers registered by name, the watches shown, the actions sent.
//
//   WriteScene("s1", "AR:Summary{ env = 'harbour' } trace = 'ran'");
//   Begin("MainStream", "s1");
//   EXPECT_EQ(Eval("MainStream", "trace"), "ran");

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/cif.h"
#include "base/engine_clock.h"
#include "base/errors.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "save/load_save.h"
#include "scene/ar.h"
#include "scene/log_script.h"
#include "scene/scripted_context.h"
#include "scene/stack.h"
#include "scene/summary_shared.h"
#include "scene/values/color_script.h"
#include "scene/values/key.h"
#include "scene/values/matrix.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "sound/captions.h"
#include "sound/sound_player.h"
#include "temp_folder.h"

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() {
    platform::SetMonotonicSourceForTesting(&Now);
    now = 1000;
    StartEngineTimer();
    std::filesystem::create_directories(scripts);
    ErrorReporting::SetDebugOutput(true);
    ErrorReporting::OpenLog((temp / "Debug.LOG").string());
    Lua::State::Config config;
    config.archive = &cif;
    config.archiveFolder = scripts.string() + "/";
    config.fileAddedBefore = &Scene::ScriptedContext::FileAddedBefore;
    Lua::State::SetConfig(config);
    stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(MakeHost()), &loadSave);
    DeclareEnvironments();
  }
  // The environments most scenes here name, declared as a game's EnvInit
  // would, without a display name or an environment scene.
  void DeclareEnvironments() { stack->LoadSceneInfo({{"X", {}}, {"Y", {}}}); }
  ~SceneFixture() override {
    stack.reset();
    Lua::State::SetConfig({});
    platform::SetMonotonicSourceForTesting(nullptr);
  }

  Scene::ContextHost MakeHost() {
    Scene::ContextHost host;
    host.registerReceiver = [this](const std::string& name, UI::CanTakeAction* receiver) {
      return receivers.try_emplace(name, receiver).second;
    };
    host.replaceReceiver = [this](const std::string& name, UI::CanTakeAction* receiver) {
      receivers[name] = receiver;
    };
    host.unregisterReceiver = [this](const std::string& name, UI::CanTakeAction* receiver) {
      auto found = receivers.find(name);
      if (found != receivers.end() && found->second == receiver) receivers.erase(found);
    };
    host.watchDialogShown = [this] { return watchDialogShown; };
    host.setWatchText = [this](int32_t id, const std::string& text) { watchTexts[id] = text; };
    host.deleteWatch = [this](int32_t id) { deletedWatches.push_back(id); };
    host.takeAction = [this](const UI::ActionContext& action) {
      sent.push_back(action);
      if (routeToReceivers) {
        auto found = receivers.find(action.GetVictim());
        if (found != receivers.end()) return found->second->TakeAction(action);
      }
      return takeActions;
    };
    host.autotext = [this](const std::string& key) -> std::optional<std::string> {
      auto found = autotext.find(key);
      if (found == autotext.end()) return std::nullopt;
      return found->second;
    };
    host.topMessageSender = [this] { return topMessageSender; };
    host.setFlag = [this](const std::string& name, bool value) { flagsSet.emplace_back(name, value); };
    host.viewportRect = [this] { return viewportRect; };
    host.screenInViewport = [this] { return screenInViewport; };
    host.refCache = [this] { return refFiles; };
    host.surfaces = [this] { return surfaceContext; };
    host.summaryShared = [this] { return &summaries; };
    host.sound = [this] { return soundPlayer; };
    host.captions = [this] { return captionBoard; };
    host.pollSound = [this] { ++soundPolls; };
    return host;
  }

  void WriteScene(const std::string& scene, const std::string& text) {
    std::ofstream(scripts / (scene + ".lua"), std::ios::binary) << text;
  }

  // Begins the stream with its first update (the scene switched in and its
  // first frame run).
  Stream& Begin(const std::string& stream, const std::string& scene) {
    EXPECT_TRUE(stack->BeginStream(stream, "", scene, 0)) << stream;
    Stream* begun = stack->FindStream(stream);
    if (!begun) throw std::runtime_error("stream " + stream + " did not begin");
    return *begun;
  }

  // One engine frame of `seconds`.
  void Frame(double seconds = 0.02) {
    now += static_cast<uint32_t>(seconds * 1000);
    stack->AddTime(seconds);
    stack->Update();
  }

  Scene::ScriptedContext& Current(const std::string& stream = Stack::kMainStream) {
    Stream* found = stack->FindStream(stream);
    auto* context = found ? dynamic_cast<Scene::ScriptedContext*>(found->GetCurrentContext()) : nullptr;
    if (!context) throw std::runtime_error("no scene runs on " + stream);
    return *context;
  }
  lua_State* State(const std::string& stream = Stack::kMainStream) { return Current(stream).GetScriptState(); }
  std::string Eval(const std::string& stream, const std::string& expression) {
    return EvalLua(State(stream), expression);
  }
  std::string Run(const std::string& stream, const std::string& code) { return RunLua(State(stream), code); }

  // The scene object of kind `Kind` whose handle the global `global` holds;
  // throws when it holds none.
  template <class Kind>
  Kind& ObjectOf(const std::string& global, const std::string& stream = Stack::kMainStream) {
    lua_State* L = State(stream);
    lua_getglobal(L, global.c_str());
    auto* object = dynamic_cast<Kind*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!object) throw std::runtime_error(global + " holds no " + Kind::kMetatable);
    return *object;
  }

  std::string DebugLog() const {
    std::string text;
    platform::ReadWholeFile((temp / "Debug.LOG").string(), text);
    return text;
  }

  static uint32_t Now() { return now; }
  static inline uint32_t now = 0;

  FatalTrap trap;
  WarningLog warnings;
  CLoadSave loadSave{LoadSaveHost{}};
  TempFolder temp{"qv_scene"};
  const std::filesystem::path scripts = temp / "scripts";
  Cif cif;

  // What sound objects play on and show captions on; null: none.
  SoundPlayer* soundPlayer = nullptr;
  CaptionBoard* captionBoard = nullptr;
  int soundPolls = 0;
  std::map<std::string, UI::CanTakeAction*> receivers;
  bool watchDialogShown = false;
  std::map<int32_t, std::string> watchTexts;
  std::vector<int32_t> deletedWatches;
  std::vector<UI::ActionContext> sent;
  bool takeActions = false;
  // Sent actions whose victim is a registered receiver go to it (and answer
  // its answer), as the UI manager routes them.
  bool routeToReceivers = false;
  std::map<std::string, std::string> autotext;
  std::string topMessageSender;
  int32_t lastWatch = 0;
  // The flags that scene objects set, in order, and the viewport they see.
  std::vector<std::pair<std::string, bool>> flagsSet;
  platform::IntRect viewportRect{0, 0, 800, 600};
  // Where the mouse's points can lie, in the viewport's pixels.
  platform::IntRect screenInViewport{0, 0, 800, 600};
  // The reference-picture cache the scenes see; null: none.
  RefFile::Cache* refFiles = nullptr;
  // What scene objects make their pictures in; null: no device.
  SurfaceContextPtr surfaceContext;
  // What the scenes' Summaries share.
  SummaryShared summaries;

  Lua::RectHelper rects;
  Lua::PointHelper points;
  Lua::ColorHelper colors;
  Lua::MatrixHelper matrices;
  Lua::KeyHelper keys;
  Lua::Log log{Lua::LogHost{[] { return now; }, [this] { return ++lastWatch; }}};
  std::unique_ptr<Stack> stack;
};
