#pragma once
// A scene stack over fake scene contexts, on an engine clock the test moves,
// with a save/load manager whose game store takes its chunk. What the stack
// asks of the engine is recorded in `events` ("scene started MainStream").

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/engine_clock.h"
#include "base/errors.h"
#include "fake_scene_context.h"
#include "fatal_trap.h"
#include "platform/os/clock.h"
#include "save/load_save.h"
#include "scene/stack.h"

class StackFixture : public ::testing::Test {
 protected:
  StackFixture() {
    platform::SetMonotonicSourceForTesting(&Now);
    now = 1000;
    StartEngineTimer();
    auto made = std::make_unique<FakeContextFactory>();
    factory = made.get();
    stack = std::make_unique<Stack>(std::move(made), &loadSave, MakeHost());
  }
  ~StackFixture() override {
    stack.reset();
    platform::SetMonotonicSourceForTesting(nullptr);
  }

  StackHost MakeHost() {
    StackHost host;
    host.sceneStarted = [this](const std::string& stream) { events.push_back("scene started " + stream); };
    host.clearClosedCaption = [this] { events.push_back("caption cleared"); };
    host.streamEnded = [this](const std::string& stream) { events.push_back("stream ended " + stream); };
    host.playerUIScene = [] { return std::string("HERO_UI"); };
    host.scriptStateClosed = [this](lua_State* L) { events.push_back(Format("state closed %p", (void*)L)); };
    host.timingResumed = [this](uint32_t ticks) { events.push_back(Format("timing resumed at %u", ticks)); };
    host.viewportPaused = [this] { events.push_back("viewport paused"); };
    host.viewportResumed = [this] { events.push_back("viewport resumed"); };
    return host;
  }

  // Begins a stream with the given options and forgets what that logged.
  Stream& Begin(const std::string& name, const std::string& scene, const StreamOptions& options = {},
                const std::string& parent = "") {
    EXPECT_TRUE(stack->BeginStream(name, parent, scene, 0, options)) << name;
    factory->Take();
    events.clear();
    Stream* stream = stack->FindStream(name);
    if (!stream) throw std::runtime_error("stream " + name + " did not begin");
    return *stream;
  }

  static StreamOptions Capturing(bool isUI = false) {
    StreamOptions options;
    options.captureInput = true;
    options.isUI = isUI;
    return options;
  }

  static uint32_t Now() { return now; }
  static inline uint32_t now = 0;

  FatalTrap trap;
  CLoadSave loadSave{LoadSaveHost{}};
  std::vector<std::string> events;
  FakeContextFactory* factory = nullptr;
  std::unique_ptr<Stack> stack;
};
